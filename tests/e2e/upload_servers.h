// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "child_process.h"

namespace tarnwick::testing {

// Real servers of the test's own on the loopback, for the station's uploads: started by the
// test as children (no systemd, no daemon of the machine's touched), each with its files in a
// folder of the test's, on a free port, and ended with the test.

// A port on 127.0.0.1 that nobody listens on just now.
int FreeLoopbackPort();

// OpenSSH's sshd with a host key of its own and one authorised key, the test's, for the user the
// test runs as; SFTP by its internal server.
class SshServer {
 public:
  explicit SshServer(std::filesystem::path folder);
  // Empty when it answers; otherwise why it cannot run here (no sshd, no ssh-keygen, ...).
  std::string Start();
  int Port() const { return port_; }
  const std::string& User() const { return user_; }
  // The client's key, and a known-hosts file holding the server's host key.
  std::filesystem::path ClientKey() const { return folder_ / "client_key"; }
  std::filesystem::path KnownHosts() const { return folder_ / "known_hosts"; }
  // A known-hosts file naming the same server with another key, as after a server was
  // replaced or a man in the middle answers.
  std::filesystem::path OtherKnownHosts() const { return folder_ / "other_known_hosts"; }
  // Holds up the server and every process of its (SIGSTOP): it takes connections and says
  // nothing. Resume lets it go on.
  void StopAnswering();
  void Resume();

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
  std::string user_;
};

// vsftpd, taking anonymous uploads into its folder's "incoming" (it runs as root and lets the
// anonymous login write as the system's ftp user, so it needs both).
class FtpServer {
 public:
  explicit FtpServer(std::filesystem::path folder);
  std::string Start();
  int Port() const { return port_; }
  std::filesystem::path Incoming() const { return folder_ / "root" / "incoming"; }
  // A netrc file with the anonymous login for the server.
  std::filesystem::path Netrc() const { return folder_ / "netrc"; }

 private:
  std::filesystem::path folder_;
  std::unique_ptr<ChildProcess> process_;
  int port_ = 0;
};

std::string FileText(const std::filesystem::path& path);

// In CI (CI=true) a server that cannot run here fails its test instead of skipping it: the test
// set installs them.
bool InCi();

}  // namespace tarnwick::testing
