// SPDX-License-Identifier: GPL-3.0-or-later
#include "upload_servers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

namespace tarnwick::testing {

namespace {

using namespace std::chrono_literals;

// The first `n` bytes the server at `port` says after a connection, within a bound; empty when
// nothing.
std::string Greeting(int port, std::size_t n) {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return {};
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  std::string said;
  timeval wait{1, 0};
  setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    char buffer[256];
    const ssize_t got = recv(fd, buffer, std::min(sizeof buffer, n), 0);
    if (got > 0) said.assign(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return said;
}

// Waits (boundedly) until the server at `port` greets with `words`.
bool WaitForGreeting(ChildProcess& process, int port, const std::string& words) {
  const auto giveUp = std::chrono::steady_clock::now() + 10s;
  while (std::chrono::steady_clock::now() < giveUp) {
    if (!process.Running()) return false;
    if (Greeting(port, words.size()).rfind(words, 0) == 0) return true;
    std::this_thread::sleep_for(50ms);
  }
  return false;
}

bool Run(const std::vector<std::string>& argv, const std::filesystem::path& folder,
         std::string& said) {
  const std::optional<int> status = RunToEnd(argv, folder, argv[0], 30s, &said);
  return status && *status == 0;
}

// The processes whose parent is `pid`, and theirs.
std::vector<pid_t> Descendants(pid_t pid) {
  std::vector<pid_t> all{pid};
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
      const std::string name = entry.path().filename().string();
      if (name.find_first_not_of("0123456789") != std::string::npos) continue;
      std::ifstream stat(entry.path() / "stat");
      std::string line;
      std::getline(stat, line);
      const std::size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      if (parent == all[i]) all.push_back(static_cast<pid_t>(std::stoi(name)));
    }
  }
  return all;
}

}  // namespace

std::string FileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool InCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

int FreeLoopbackPort() {
  const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

SshServer::SshServer(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string SshServer::Start() {
  const std::string sshd = "/usr/sbin/sshd";
  if (!std::filesystem::exists(sshd)) return "no " + sshd + " (openssh-server)";
  if (!OnPath("ssh-keygen")) return "no ssh-keygen";
  // sshd wants its privilege-separation folder even for a server of a test's own.
  if (!std::filesystem::exists("/run/sshd")) {
    std::error_code ec;
    std::filesystem::create_directories("/run/sshd", ec);
    if (ec) return "no /run/sshd, and it cannot be made: " + ec.message();
  }
  const passwd* me = getpwuid(geteuid());
  if (me == nullptr) return "this user has no name";
  user_ = me->pw_name;
  std::filesystem::create_directories(folder_);
  std::string said;
  for (const char* key : {"host_key", "client_key", "other_host_key"}) {
    if (!Run({"ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f", (folder_ / key).string()},
             folder_, said)) {
      return "ssh-keygen failed: " + said;
    }
  }
  std::filesystem::copy_file(folder_ / "client_key.pub", folder_ / "authorized_keys");
  port_ = FreeLoopbackPort();
  const auto publicKey = [this](const char* name) {
    std::istringstream words(FileText(folder_ / name));
    std::string type, key;
    words >> type >> key;
    return type + " " + key;
  };
  const std::string host = "[127.0.0.1]:" + std::to_string(port_);
  std::ofstream(KnownHosts()) << host << " " << publicKey("host_key.pub") << "\n";
  std::ofstream(OtherKnownHosts()) << host << " " << publicKey("other_host_key.pub") << "\n";
  std::ofstream(folder_ / "sshd_config")
      << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey "
      << (folder_ / "host_key").string() << "\nAuthorizedKeysFile "
      << (folder_ / "authorized_keys").string()
      << "\nPidFile none\nUsePAM no\nStrictModes no\nPasswordAuthentication no\n"
         "KbdInteractiveAuthentication no\nPermitRootLogin prohibit-password\n"
         "Subsystem sftp internal-sftp\nLogLevel ERROR\n";
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{sshd, "-D", "-e", "-f", (folder_ / "sshd_config").string()}, folder_,
      "sshd");
  if (!WaitForGreeting(*process_, port_, "SSH-2.0"))
    return "sshd did not answer\n" + process_->Said();
  return {};
}

void SshServer::StopAnswering() {
  for (const pid_t pid : Descendants(process_->Pid())) kill(pid, SIGSTOP);
}

void SshServer::Resume() {
  for (const pid_t pid : Descendants(process_->Pid())) kill(pid, SIGCONT);
}

FtpServer::FtpServer(std::filesystem::path folder) : folder_(std::move(folder)) {}

std::string FtpServer::Start() {
  const std::string vsftpd = "/usr/sbin/vsftpd";
  if (!std::filesystem::exists(vsftpd)) return "no " + vsftpd;
  if (geteuid() != 0) return "vsftpd's anonymous uploads need root";
  const passwd* ftp = getpwnam("ftp");
  if (ftp == nullptr) return "no ftp user for the anonymous login";
  std::filesystem::create_directories(Incoming());
  std::filesystem::create_directories(folder_ / "empty");
  // The anonymous login's root may not be its to write; its incoming folder is.
  if (chown(Incoming().c_str(), ftp->pw_uid, ftp->pw_gid) != 0) return "cannot chown incoming";
  port_ = FreeLoopbackPort();
  const int passive = FreeLoopbackPort();
  std::ofstream(folder_ / "vsftpd.conf")
      << "listen=YES\nlisten_address=127.0.0.1\nlisten_port=" << port_
      << "\nbackground=NO\nanonymous_enable=YES\nlocal_enable=NO\nwrite_enable=YES\n"
         "anon_upload_enable=YES\nanon_other_write_enable=YES\nanon_umask=022\nanon_root="
      << (folder_ / "root").string()
      << "\nno_anon_password=YES\nsecure_chroot_dir=" << (folder_ / "empty").string()
      << "\npasv_enable=YES\npasv_address=127.0.0.1\n"
      << "pasv_min_port=" << passive << "\npasv_max_port=" << passive
      << "\nseccomp_sandbox=NO\nxferlog_enable=NO\nvsftpd_log_file="
      << (folder_ / "vsftpd.log").string() << "\n";
  std::ofstream(Netrc()) << "machine 127.0.0.1 login anonymous password tarnwick@example.org\n";
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{vsftpd, (folder_ / "vsftpd.conf").string()}, folder_, "vsftpd");
  if (!WaitForGreeting(*process_, port_, "220"))
    return "vsftpd did not answer\n" + process_->Said();
  return {};
}

}  // namespace tarnwick::testing
