// SPDX-License-Identifier: GPL-3.0-or-later
#include "process/stderr/own_line_buffer.h"

#include <unistd.h>

#include <cerrno>

namespace tarnwick::app {

OwnLineBuffer::int_type OwnLineBuffer::overflow(int_type c) {
  if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
  const char one = traits_type::to_char_type(c);
  xsputn(&one, 1);
  return c;
}

std::streamsize OwnLineBuffer::xsputn(const char* s, std::streamsize n) {
  std::lock_guard lock(mutex_);
  for (std::streamsize i = 0; i < n; ++i) {
    line_ += s[i];
    if (s[i] == '\n' || line_.size() >= kPiece) Send();
  }
  return n;
}

int OwnLineBuffer::sync() {
  std::lock_guard lock(mutex_);
  if (!line_.empty()) Send();
  return 0;
}

// One write for the line, so that a pipe with too little room takes none of it rather than a
// part: a line is heard whole or counted.
void OwnLineBuffer::Send() {
  std::size_t sent = 0;
  while (sent < line_.size()) {
    const ssize_t n = ::write(fd_, line_.data() + sent, line_.size() - sent);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else {
      if (sent == 0) dropped_.fetch_add(1);
      break;
    }
  }
  line_.clear();
}

}  // namespace tarnwick::app
