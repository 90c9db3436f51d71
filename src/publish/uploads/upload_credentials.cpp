// SPDX-License-Identifier: GPL-3.0-or-later
#include "publish/uploads/upload_credentials.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tarnwick {

namespace {

// A regular file this process can read; otherwise why not.
std::string Unreadable(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) return std::strerror(errno);
  if (!S_ISREG(info.st_mode)) return "not a regular file";
  if (access(path.c_str(), R_OK) != 0) return std::strerror(errno);
  return {};
}

bool Readable(const char* setting, const std::string& path, std::string& error) {
  if (path.empty()) return true;
  const std::string why = Unreadable(path);
  if (why.empty()) return true;
  error = std::string("cannot read ") + setting + " = " + path + " (in tarnwick.conf): " + why;
  return false;
}

}  // namespace

UploadCredentials UploadCredentialsOf(const SettingsFile& settings, const std::string& home) {
  UploadCredentials credentials;
  credentials.keyFile = settings.Get(kUploadKeySetting).value_or("");
  credentials.netrcFile = settings.Get(kUploadNetrcSetting).value_or("");
  credentials.knownHostsFile = settings.Get(kUploadKnownHostsSetting).value_or("");
  if (credentials.knownHostsFile.empty() && !home.empty()) {
    credentials.knownHostsFile = home + "/.ssh/known_hosts";
  }
  return credentials;
}

bool CheckUploadCredentials(const UploadTarget& target, const UploadCredentials& credentials,
                            std::string& error) {
  if (!Readable(kUploadKeySetting, credentials.keyFile, error) ||
      !Readable(kUploadNetrcSetting, credentials.netrcFile, error)) {
    return false;
  }
  if (target.kind != UploadTarget::Kind::Sftp) return true;
  if (credentials.keyFile.empty() && credentials.netrcFile.empty()) {
    error =
        "--grab-upload by SFTP needs an SSH key (upload-key = FILE in tarnwick.conf) or a netrc "
        "file (upload-netrc = FILE)";
    return false;
  }
  if (credentials.knownHostsFile.empty()) {
    error =
        "--grab-upload by SFTP needs the server's host key: upload-known-hosts = FILE in "
        "tarnwick.conf (no home folder to find ~/.ssh/known_hosts in)";
    return false;
  }
  const std::string why = Unreadable(credentials.knownHostsFile);
  if (!why.empty()) {
    error = "--grab-upload by SFTP checks the server's host key in " + credentials.knownHostsFile +
            ", which cannot be read (" + why +
            "): a first ssh login to the server, or ssh-keyscan, puts it there";
    return false;
  }
  return true;
}

}  // namespace tarnwick
