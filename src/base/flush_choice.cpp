/*
 * flush_file asks file_system_facts what the descriptor's file system is, hands the answer to
 * choose_flush and carries out the choice. Whatever cannot be learnt leads to the full sync: an
 * unknown type takes the default case, and an ext4 journal that cannot be confirmed counts as
 * absent. Outside Linux, and under Emscripten, the facts keep their defaults and fsync does the
 * work.
 */
#include "base/flush_choice.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <linux/magic.h>
#include <sys/sysmacros.h>
#include <sys/vfs.h>
#endif

#include <climits>
#include <cstdio>

namespace base {

Flush choose_flush(const FileSystemFacts& facts) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  switch (facts.type) {
    case TMPFS_MAGIC:
    case RAMFS_MAGIC:
      return Flush::kNone;
    case EXT4_SUPER_MAGIC:  // also ext2 and ext3, which the ext4 driver mounts
      return facts.journal ? Flush::kWaitForData : Flush::kSync;
    case XFS_SUPER_MAGIC:
      return Flush::kWaitForData;
    default:
      return Flush::kSync;  // Btrfs, network and stacked file systems, FUSE
  }
#else
  (void)facts;
  return Flush::kSync;
#endif
}

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

// The whole of a small file, or "" when it cannot be read.
std::string read_small_file(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char text[64];
  const ssize_t n = read(fd, text, sizeof text);
  close(fd);
  return n > 0 ? std::string(text, static_cast<std::size_t>(n)) : std::string();
}

}  // namespace
#endif

bool ext4_has_journal(dev_t dev, const std::string& sys_root) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  char number[32];
  std::snprintf(number, sizeof number, "%u:%u", major(dev), minor(dev));
  char link[PATH_MAX];
  // readlink writes no terminating zero, so one byte is held back for the one added below.
  const ssize_t n = readlink((sys_root + "/dev/block/" + number).c_str(), link, sizeof link - 1);
  if (n <= 0) return false;
  link[n] = 0;
  const char* name = link;
  // Keeps what follows the last slash: a link ending in /block/sda/sda1 gives sda1, the name
  // looked up under fs/ext4.
  for (const char* c = link; *c != 0; ++c)
    if (*c == '/') name = c + 1;
  if (*name == 0) return false;
  // The journal thread's process number, or "<none>".
  const std::string task = read_small_file(sys_root + "/fs/ext4/" + name + "/journal_task");
  return !task.empty() && task[0] >= '0' && task[0] <= '9';
#else
  (void)dev;
  (void)sys_root;
  return false;
#endif
}

FileSystemFacts file_system_facts(int fd) {
  FileSystemFacts facts;
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  struct statfs fs {};
  if (fstatfs(fd, &fs) != 0) return facts;
  facts.type = static_cast<unsigned long>(fs.f_type);
  struct stat st {};
  if (facts.type == EXT4_SUPER_MAGIC && fstat(fd, &st) == 0) facts.journal = ext4_has_journal(st.st_dev);
#else
  (void)fd;
#endif
  return facts;
}

bool flush_file(int fd) {
  switch (choose_flush(file_system_facts(fd))) {
    case Flush::kNone:
      return true;
    case Flush::kWaitForData:
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
      // Offset 0 with length 0 covers the file to its end. A failure here is not final: it leaves
      // the switch for fdatasync, whose result then decides.
      if (sync_file_range(fd, 0, 0,
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER) ==
          0)
        return true;
#endif
      break;
    case Flush::kSync:
      break;
  }
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
  return fdatasync(fd) == 0;
#else
  return fsync(fd) == 0;
#endif
}

}  // namespace base
