// SPDX-License-Identifier: MIT
#include "host/system/write_all.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <string>
#include <thread>

namespace {

// More than a pipe holds: the writer meets a full pipe (EAGAIN) and writes
// that take only part while the reader drains it a little at a time.
TEST(WriteAll, AFullNonBlockingPipeIsWaitedOnAndEveryByteArrivesInOrder) {
  int pipe[2];
  ASSERT_EQ(::pipe2(pipe, O_NONBLOCK), 0);
  std::string sent(1 << 20, '\0');
  for (std::size_t i = 0; i < sent.size(); ++i) sent[i] = static_cast<char>(i * 7 + i / 251);
  std::string received;
  std::thread reader([&] {
    ::fcntl(pipe[0], F_SETFL, 0);
    char buffer[1000];
    ssize_t n;
    while ((n = ::read(pipe[0], buffer, sizeof buffer)) > 0) received.append(buffer, static_cast<std::size_t>(n));
  });
  EXPECT_EQ(host::WriteAll(pipe[1], sent), 0);
  ::close(pipe[1]);
  reader.join();
  ::close(pipe[0]);
  EXPECT_TRUE(received == sent) << received.size() << " bytes of " << sent.size();
}

TEST(WriteAll, AFailedWriteGivesItsError) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  EXPECT_EQ(host::WriteAll(full, "texte"), ENOSPC);
  ::close(full);

  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  ::close(pipe[0]);
  const auto previous = std::signal(SIGPIPE, SIG_IGN);
  EXPECT_EQ(host::WriteAll(pipe[1], "texte"), EPIPE);
  std::signal(SIGPIPE, previous);
  ::close(pipe[1]);
}

}  // namespace
