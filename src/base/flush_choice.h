// How a finished temporary file is put on the disk before it is renamed
// over its target, so that a crash or power cut leaves the old file or the
// whole new one and never a short or empty one. The choice depends on what
// the file system itself orders: see "Writes replace nothing half-written"
// in docs/ARCHITECTURE.md for the reasons behind each case.
#pragma once

#include <sys/types.h>

#include <string>

namespace base {

enum class Flush {
  kNone,         // memory (tmpfs, ramfs): nothing survives a crash anyway
  kWaitForData,  // write the data and wait for it; the journal orders the rest
  kSync,         // fdatasync: the data and what it takes to find it
};

// What is known of the file system a file is on.
struct FileSystemFacts {
  unsigned long type = 0;  // statfs's f_type
  bool journal = false;    // ext4 only: the file system has a journal
};

// The flush for a file on such a file system (a pure function).
Flush choose_flush(const FileSystemFacts& facts);

// Whether the ext4 file system on device `dev` has a journal, as the
// kernel says under `sys_root` (/sys): /sys/dev/block/MAJOR:MINOR names the
// device, /sys/fs/ext4/NAME/journal_task is "<none>" without a journal.
// False when that cannot be read (then the safe choice is made).
bool ext4_has_journal(dev_t dev, const std::string& sys_root = "/sys");

// The facts of the file system open on `fd`; type 0 when unknown.
FileSystemFacts file_system_facts(int fd);

// Puts the bytes written to `fd` on the disk as choose_flush says. False
// when that failed.
bool flush_file(int fd);

}  // namespace base
