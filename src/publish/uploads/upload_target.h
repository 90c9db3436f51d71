// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <string>
#include <string_view>

namespace tarnwick {

// Where the grabs are sent: a folder on a server, by SFTP, FTP, FTPS (TLS from the start) or
// HTTP(S) PUT, named by its URL ("sftp://pi@grabs.example.org/~/grabber/"). The pictures keep
// their names there.
struct UploadTarget {
  enum class Kind { Sftp, Ftp, Ftps, Http };
  Kind kind = Kind::Sftp;
  std::string scheme;     // as curl names it: "sftp", "ftp", "ftps", "http", "https"
  std::string folderUrl;  // ends with '/'
  // The folder's path as the server's commands take it (a rename): decoded, without the
  // leading '/' of a folder under the login's home ("/~/grabber/" is "grabber/").
  std::string folderPath;
};

// Reads the URL of --grab-upload. Refused, with `error` saying why: another scheme, no host, a
// query or a fragment, and a password in the URL, which anyone who can list the processes
// would read (it belongs in a netrc file or is replaced by an SSH key).
bool ParseUploadTarget(std::string_view url, UploadTarget& target, std::string& error);

}  // namespace tarnwick
