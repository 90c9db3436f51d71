// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>

#include "base/settings_file.h"
#include "publish/uploads/upload_target.h"

namespace tarnwick {

// What proves the station to the server, and the server to the station, named in the settings
// file and never on the command line, where anyone who can list the processes reads it:
//
//   upload-key = /home/pi/.ssh/grabber_ed25519      an SSH key without a passphrase (SFTP)
//   upload-netrc = /home/pi/.netrc-grabber          logins and passwords (FTP, HTTP, SFTP)
//   upload-known-hosts = /home/pi/.ssh/known_hosts  the SSH servers' host keys
//
// An SFTP server's host key must stand in the known hosts (the user's ~/.ssh/known_hosts
// unless told otherwise), put there by a first `ssh` login or by ssh-keyscan: a server that
// shows another key, or one not there, is refused, never taken on trust.
struct UploadCredentials {
  std::string keyFile;
  std::string netrcFile;
  std::string knownHostsFile;
};

inline constexpr const char* kUploadKeySetting = "upload-key";
inline constexpr const char* kUploadNetrcSetting = "upload-netrc";
inline constexpr const char* kUploadKnownHostsSetting = "upload-known-hosts";

// The credentials the settings name; the known hosts `home`/.ssh/known_hosts when they name
// none (`home` empty: none).
UploadCredentials UploadCredentialsOf(const SettingsFile& settings, const std::string& home);

// Whether the files named can be read and suffice for `target`: SFTP needs a key or a netrc
// file, and the known hosts. False, with `error` one line naming the setting and the file.
bool CheckUploadCredentials(const UploadTarget& target, const UploadCredentials& credentials,
                            std::string& error);

}  // namespace tarnwick
