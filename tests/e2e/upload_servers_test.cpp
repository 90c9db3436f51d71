// SPDX-License-Identifier: GPL-3.0-or-later
// The uploads against real servers of the test's own on the loopback: OpenSSH's sshd (SFTP with
// a key, its host key checked against the known hosts) and vsftpd (FTP with a netrc file).
#include "upload_servers.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fakes/fake_station.h"
#include "publish/uploads/curl_upload.h"

namespace tarnwick {
namespace {

using namespace std::chrono_literals;
using testing::FileText;
using testing::TempFolder;

std::vector<UploadFile> Files(const std::string& label) {
  return {{"20261215T202000Z-hell.png", std::make_shared<const std::string>("hell " + label)},
          {"latest-hell.png", std::make_shared<const std::string>("hell " + label)},
          {"latest-waterfall.png", std::make_shared<const std::string>(std::string(300000, 'w'))}};
}

class SftpUpload : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = server.Start();
    if (!why.empty()) {
      if (testing::InCi()) FAIL() << "no SFTP server here: " << why;
      GTEST_SKIP() << "no SFTP server here: " << why;
    }
    std::filesystem::create_directories(remote);
    std::string error;
    ASSERT_TRUE(ParseUploadTarget("sftp://" + server.User() + "@127.0.0.1:" +
                                      std::to_string(server.Port()) + remote.string() + "/",
                                  target, error))
        << error;
  }
  UploadCredentials Credentials(const std::filesystem::path& knownHosts) const {
    return {server.ClientKey().string(), "", knownHosts.string()};
  }

  TempFolder folder;
  testing::SshServer server{folder.Path() / "sshd"};
  std::filesystem::path remote = folder.Path() / "remote";
  UploadTarget target;
  std::atomic<bool> stop{false};
};

TEST_F(SftpUpload, SendsThePicturesAndReplacesTheLatestOnesWhole) {
  CurlUploader uploader(target, Credentials(server.KnownHosts()));
  ASSERT_EQ(uploader.Send(Files("one"), 30s, stop), "");
  EXPECT_EQ(FileText(remote / "latest-hell.png"), "hell one");
  EXPECT_EQ(FileText(remote / "20261215T202000Z-hell.png"), "hell one");
  EXPECT_EQ(FileText(remote / "latest-waterfall.png").size(), 300000u);
  ASSERT_EQ(uploader.Send(Files("two"), 30s, stop), "") << "over the pictures already there";
  EXPECT_EQ(FileText(remote / "latest-hell.png"), "hell two");
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(remote)) {
    EXPECT_EQ(entry.path().filename().string().find(".part"), std::string::npos)
        << "a temporary name left behind";
    ++files;
  }
  EXPECT_EQ(files, 3u);
}

// A server whose key the known hosts do not hold, or hold another for, is refused before
// anything is sent: never taken on trust.
TEST_F(SftpUpload, RefusesAServerWhoseHostKeyIsUnknownOrChanged) {
  const std::filesystem::path empty = folder.Path() / "empty_known_hosts";
  std::ofstream(empty).flush();
  struct Case {
    std::filesystem::path knownHosts;
    const char* said;
  };
  const Case cases[] = {{empty, "host key is not in"},
                        {server.OtherKnownHosts(), "is NOT the one"}};
  for (const Case& c : cases) {
    CurlUploader uploader(target, Credentials(c.knownHosts));
    const std::string error = uploader.Send(Files("x"), 30s, stop);
    EXPECT_NE(error.find(c.said), std::string::npos) << error;
    EXPECT_NE(error.find("cannot upload 20261215T202000Z-hell.png to sftp://"), std::string::npos)
        << error;
  }
  EXPECT_TRUE(std::filesystem::is_empty(remote));
  // And the known hosts are left as they were: nothing added.
  EXPECT_EQ(FileText(empty), "");
}

// A server that stops answering (SIGSTOP) costs a grab's upload its bound, not more; when it
// answers again the next upload goes.
TEST_F(SftpUpload, AServerThatStopsAnsweringCostsTheUploadItsBound) {
  CurlUploader uploader(target, Credentials(server.KnownHosts()));
  server.StopAnswering();
  auto started = std::chrono::steady_clock::now();
  const std::string error = uploader.Send(Files("held"), 3s, stop);
  const auto took = std::chrono::steady_clock::now() - started;
  server.Resume();
  EXPECT_NE(error.find("cannot upload 20261215T202000Z-hell.png"), std::string::npos) << error;
  EXPECT_NE(error.find("timed out"), std::string::npos) << error;
  EXPECT_GE(took, 2900ms);
  EXPECT_LT(took, 6s);
  ASSERT_EQ(uploader.Send(Files("back"), 30s, stop), "");
  EXPECT_EQ(FileText(remote / "latest-hell.png"), "hell back");

  // The station leaving ends an upload held up by the server at once.
  server.StopAnswering();
  started = std::chrono::steady_clock::now();
  std::thread leave([&] {
    std::this_thread::sleep_for(300ms);
    stop = true;
  });
  const std::string left = uploader.Send(Files("gone"), 30s, stop);
  leave.join();
  server.Resume();
  EXPECT_LT(std::chrono::steady_clock::now() - started, 3s) << left;
  EXPECT_NE(left.find("the station left before it was sent"), std::string::npos) << left;
}

TEST(FtpUpload, SendsThePicturesWithTheNetrcLoginAndReplacesTheLatestOnes) {
  TempFolder folder;
  testing::FtpServer server(folder.Path() / "ftp");
  const std::string why = server.Start();
  if (!why.empty()) {
    if (testing::InCi()) FAIL() << "no FTP server here: " << why;
    GTEST_SKIP() << "no FTP server here: " << why;
  }
  UploadTarget target;
  std::string error;
  ASSERT_TRUE(ParseUploadTarget("ftp://127.0.0.1:" + std::to_string(server.Port()) + "/incoming/",
                                target, error));
  std::atomic<bool> stop{false};
  CurlUploader uploader(target, {"", server.Netrc().string(), ""});
  ASSERT_EQ(uploader.Send(Files("one"), 30s, stop), "");
  ASSERT_EQ(uploader.Send(Files("two"), 30s, stop), "");
  EXPECT_EQ(FileText(server.Incoming() / "latest-hell.png"), "hell two");
  EXPECT_EQ(FileText(server.Incoming() / "latest-waterfall.png").size(), 300000u);
  EXPECT_FALSE(std::filesystem::exists(server.Incoming() / ".latest-hell.png.part"));

  // The login is the netrc file's: another one the server refuses, and that is said.
  const std::filesystem::path other = folder.Path() / "other_netrc";
  std::ofstream(other) << "machine 127.0.0.1 login nobody password wrong\n";
  CurlUploader stranger(target, {"", other.string(), ""});
  const std::string refused = stranger.Send(Files("x"), 30s, stop);
  EXPECT_EQ(refused.find("wrong"), std::string::npos) << "the password is never said";
  EXPECT_NE(refused.find("cannot upload 20261215T202000Z-hell.png to ftp://"), std::string::npos)
      << refused;
}

}  // namespace
}  // namespace tarnwick
