// SPDX-License-Identifier: GPL-3.0-or-later
// The address --grab-upload takes, and what proves the station to the server: a password never
// in the address, an SFTP server's key always checked against the known hosts.
#include "publish/uploads/upload_target.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fakes/fake_station.h"
#include "publish/uploads/upload_credentials.h"

namespace tarnwick {
namespace {

TEST(UploadTarget, TakesAFolderOfAServerBySftpFtpFtpsOrHttp) {
  struct Case {
    const char* url;
    UploadTarget::Kind kind;
    const char* folderUrl;
    const char* folderPath;
  };
  const Case cases[] = {
      {"sftp://pi@grabs.example.org/~/grabber/", UploadTarget::Kind::Sftp,
       "sftp://pi@grabs.example.org/~/grabber/", "grabber/"},
      {"sftp://pi@192.0.2.7:2222/srv/qrss", UploadTarget::Kind::Sftp,
       "sftp://pi@192.0.2.7:2222/srv/qrss/", "/srv/qrss/"},
      {"sftp://grabs.example.org/srv/my%20grabs/", UploadTarget::Kind::Sftp,
       "sftp://grabs.example.org/srv/my%20grabs/", "/srv/my grabs/"},
      {"ftp://ftp.example.org/incoming/", UploadTarget::Kind::Ftp,
       "ftp://ftp.example.org/incoming/", "/incoming/"},
      {"ftps://ftp.example.org", UploadTarget::Kind::Ftps, "ftps://ftp.example.org/", "/"},
      {"https://grabs.example.org/put/g4abc/", UploadTarget::Kind::Http,
       "https://grabs.example.org/put/g4abc/", "/put/g4abc/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    UploadTarget target;
    std::string error;
    ASSERT_TRUE(ParseUploadTarget(c.url, target, error)) << error;
    EXPECT_EQ(target.kind, c.kind);
    EXPECT_EQ(target.folderUrl, c.folderUrl);
    EXPECT_EQ(target.folderPath, c.folderPath);
  }
}

TEST(UploadTarget, RefusesAPasswordInTheAddressAndWhatItCannotSend) {
  struct Case {
    const char* url;
    const char* said;
  };
  const Case cases[] = {
      {"sftp://pi:secret@grabs.example.org/grabber/", "no password in the address"},
      {"ftp://anonymous:@ftp.example.org/", "no password in the address"},
      {"scp://pi@grabs.example.org/grabber/", "needs an sftp://"},
      {"grabs.example.org:/grabber", "needs an sftp://"},
      {"sftp:///grabber/", "no server"},
      {"http://grabs.example.org/put?token=1", "without '?' or '#'"},
      {"sftp://grabs.example.org/my grabs/", "a space"},
      {"sftp://grabs.example.org/bad%0Aname/", "a bad %-escape"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    UploadTarget target;
    std::string error;
    EXPECT_FALSE(ParseUploadTarget(c.url, target, error));
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    // What the operator is told never repeats a password.
    EXPECT_EQ(error.find("secret"), std::string::npos) << error;
  }
}

TEST(UploadCredentials, AreNamedInTheSettingsAndCheckedBeforeTheFirstGrab) {
  testing::TempFolder folder;
  const std::string key = (folder.Path() / "key").string();
  const std::string hosts = (folder.Path() / "hosts").string();
  std::ofstream(key) << "a key\n";
  std::ofstream(hosts) << "a host\n";
  UploadTarget sftp;
  UploadTarget ftp;
  std::string error;
  ASSERT_TRUE(ParseUploadTarget("sftp://pi@h/g/", sftp, error));
  ASSERT_TRUE(ParseUploadTarget("ftp://h/g/", ftp, error));

  const UploadCredentials defaults = UploadCredentialsOf(SettingsFile{}, "/home/pi");
  EXPECT_EQ(defaults.knownHostsFile, "/home/pi/.ssh/known_hosts");
  const UploadCredentials named = UploadCredentialsOf(
      SettingsFile::Parse("upload-key = " + key + "\nupload-known-hosts = " + hosts + "\n"),
      "/home/pi");
  EXPECT_EQ(named.keyFile, key);
  EXPECT_EQ(named.knownHostsFile, hosts);
  EXPECT_TRUE(CheckUploadCredentials(sftp, named, error)) << error;

  struct Case {
    const UploadTarget& target;
    UploadCredentials credentials;
    const char* said;  // nullptr: fine
  };
  const Case cases[] = {
      {sftp, {"", "", hosts}, "needs an SSH key (upload-key = FILE"},
      {sftp, {key, "", (folder.Path() / "none").string()}, "checks the server's host key in"},
      {sftp, {(folder.Path() / "gone").string(), "", hosts}, "cannot read upload-key = "},
      {ftp, {"", "", ""}, nullptr},
      {ftp, {"", (folder.Path() / "gone").string(), ""}, "cannot read upload-netrc = "},
  };
  for (const Case& c : cases) {
    error.clear();
    EXPECT_EQ(CheckUploadCredentials(c.target, c.credentials, error), c.said == nullptr) << error;
    if (c.said != nullptr) {
      EXPECT_NE(error.find(c.said), std::string::npos) << error;
    }
  }
}

}  // namespace
}  // namespace tarnwick
