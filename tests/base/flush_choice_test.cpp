#include "base/flush_choice.h"

#include <gtest/gtest.h>
#include <linux/magic.h>
#include <sys/sysmacros.h>

#include <filesystem>

#include "support/run.h"

using namespace base;
namespace fs = std::filesystem;

namespace {

struct FlushCase {
  const char* name;
  unsigned long type;
  bool journal;
  Flush flush;
};

// Waiting for the data alone is only enough where a journal commits the
// rename no earlier than the data's allocation; everything else syncs.
const FlushCase kFlushCases[] = {
    {"tmpfs", TMPFS_MAGIC, false, Flush::kNone},
    {"ramfs", RAMFS_MAGIC, false, Flush::kNone},
    {"ext4_with_journal", EXT4_SUPER_MAGIC, true, Flush::kWaitForData},
    {"ext4_without_journal", EXT4_SUPER_MAGIC, false, Flush::kSync},
    {"xfs", XFS_SUPER_MAGIC, false, Flush::kWaitForData},
    {"btrfs", BTRFS_SUPER_MAGIC, false, Flush::kSync},
    {"nfs", NFS_SUPER_MAGIC, false, Flush::kSync},
    {"overlayfs", OVERLAYFS_SUPER_MAGIC, false, Flush::kSync},
    {"fuse", 0x65735546, false, Flush::kSync},
    {"unknown", 0, false, Flush::kSync},
};

void PrintTo(const FlushCase& c, std::ostream* os) {
  *os << c.name;
}

class FlushChoice : public ::testing::TestWithParam<FlushCase> {};

}  // namespace

TEST_P(FlushChoice, WaitsOnlyWhereTheFileSystemOrdersTheRename) {
  const FlushCase& c = GetParam();
  EXPECT_EQ(choose_flush({c.type, c.journal}), c.flush);
}

INSTANTIATE_TEST_SUITE_P(FileSystems, FlushChoice, ::testing::ValuesIn(kFlushCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The kernel's own words under /sys, laid out in a directory of the test's:
// the device's link, then the file system's journal_task.
TEST(Ext4Journal, IsReadFromTheDevicesJournalTask) {
  support::TempDir sys;
  const dev_t dev = makedev(254, 1);
  fs::create_directories(sys / "dev/block");
  fs::create_directories(sys / "devices/pci0000:00/virtio1/block/vda/vda1");
  fs::create_symlink("../../devices/pci0000:00/virtio1/block/vda/vda1", sys / "dev/block/254:1");
  EXPECT_FALSE(ext4_has_journal(dev, sys.path())) << "no fs/ext4 entry: not known to have one";
  fs::create_directories(sys / "fs/ext4/vda1");
  sys.write("fs/ext4/vda1/journal_task", "<none>\n");
  EXPECT_FALSE(ext4_has_journal(dev, sys.path()));
  sys.write("fs/ext4/vda1/journal_task", "412\n");
  EXPECT_TRUE(ext4_has_journal(dev, sys.path()));
  // In a container the journal thread's number may read as 0.
  sys.write("fs/ext4/vda1/journal_task", "0\n");
  EXPECT_TRUE(ext4_has_journal(dev, sys.path()));
  EXPECT_FALSE(ext4_has_journal(makedev(254, 2), sys.path())) << "another device";
}
