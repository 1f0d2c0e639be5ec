#include "support/ReplacingFile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/common/OutputFileSupport.h"

namespace varnelo {
namespace {

struct ReplacingFileTest : ::testing::Test {
  testing::ScratchFolder folder;
};

TEST_F(ReplacingFileTest, DiscardLeavesTheTargetAsItWas) {
  const std::string path = folder / "site.dxf";
  testing::WriteBytes(path, "old");
  {
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.Append("new"));
    EXPECT_EQ(folder.Entries().size(), 2u) << "the text goes to a file beside the target";
  }
  EXPECT_EQ(testing::ReadBytes(path), "old");
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});
}

// Long files cross many buffers; past the first, whole blocks are written past the page
// cache and the part of a block at a buffer's end moves on to the next buffer.
TEST_F(ReplacingFileTest, LongTextsCrossManyBuffers) {
  const std::size_t mib = ReplacingFile::kBufferSize;
  struct Case {
    const char* name;
    std::size_t size;
    std::size_t piece;  // appended this many bytes at a time
    bool reserve;       // through Reserve and Advance instead of Append
  };
  const Case cases[] = {
      {"one append, no whole number of blocks", 3 * mib + 17, 3 * mib + 17, false},
      {"exactly two buffers", 2 * mib, 4096, false},
      {"just one buffer", mib, mib, false},
      {"pieces that leave part of a block at each buffer's end", 5 * mib + 4095, 1000003, false},
      {"reserved pieces of a whole buffer", 4 * mib + 1, mib, true},
      {"reserved small pieces", 3 * mib + 333, 77, true},
  };
  std::vector<std::string> folders{folder.Path().string()};
  if (access("/dev/shm", W_OK) == 0) folders.emplace_back("/dev/shm");  // tmpfs, if there is one
  for (const std::string& where : folders) {
    for (const Case& c : cases) {
      SCOPED_TRACE(where + ": " + c.name);
      const std::string path = where + "/varnelo-long-" + std::to_string(getpid()) + ".txt";
      std::string text(c.size, 'a');
      for (std::size_t i = 0; i < text.size(); i += 4093) text[i] = static_cast<char>('b' + i % 20);
      ReplacingFile file;
      ASSERT_TRUE(file.Open(path));
      ASSERT_TRUE(file.Append("head"));
      for (std::size_t done = 0; done < text.size(); done += c.piece) {
        const std::size_t n = std::min(c.piece, text.size() - done);
        if (c.reserve) {
          char* out = file.Reserve(n);
          ASSERT_NE(out, nullptr);
          std::memcpy(out, text.data() + done, n);
          file.Advance(out + n);
        } else {
          ASSERT_TRUE(file.Append(std::string_view(text).substr(done, n)));
        }
      }
      ASSERT_TRUE(file.Commit());
      EXPECT_EQ(testing::ReadBytes(path), "head" + text);
      EXPECT_FALSE(file.Commit()) << "a committed file is closed";
      std::remove(path.c_str());
    }
  }
}

// A failed write shows at the buffer that fails or at Commit, and the target stays as it was
// either way.
TEST_F(ReplacingFileTest, AFailedWriteOfAnEarlierBufferFailsTheSave) {
  struct Case {
    const char* name;
    rlim_t limit;
    std::size_t size;
  };
  const std::size_t mib = ReplacingFile::kBufferSize;
  const Case cases[] = {
      {"the last buffer fails, seen at Commit", mib + mib / 2, 2 * mib + mib / 4},
      {"a middle buffer fails, seen while appending", 2 * mib + mib / 2, 6 * mib},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = folder / "site.dxf";
    testing::WriteBytes(path, "old");
    const std::string chunk(mib / 4, 'x');
    bool appended = true;
    bool committed = false;
    {
      const testing::FileSizeLimit limit(c.limit);
      ReplacingFile file;
      ASSERT_TRUE(file.Open(path));
      for (std::size_t done = 0; done < c.size && appended; done += chunk.size())
        appended = file.Append(chunk);
      committed = appended && file.Commit();
    }
    EXPECT_FALSE(committed);
    EXPECT_EQ(testing::ReadBytes(path), "old");
    EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});
  }
}

// A sync halfway (while the rest waits for a long computation) changes nothing of what is
// written: the file stays open, hidden and growing until Commit. A write that fails in the
// sync fails it and drops the file.
TEST_F(ReplacingFileTest, SyncWrittenHalfwayKeepsTheFileGoing) {
  const std::size_t mib = ReplacingFile::kBufferSize;
  const std::string path = folder / "site.dxf";
  testing::WriteBytes(path, "old");
  std::string text(3 * mib + 123, 'a');
  for (std::size_t i = 0; i < text.size(); i += 997) text[i] = static_cast<char>('b' + i % 17);
  {
    ReplacingFile file;
    EXPECT_FALSE(file.SyncWritten()) << "not open";
    ASSERT_TRUE(file.Open(path));
    EXPECT_TRUE(file.SyncWritten()) << "nothing handed over yet";
    ASSERT_TRUE(file.Append(std::string_view(text).substr(0, 2 * mib + 5)));
    EXPECT_TRUE(file.SyncWritten());
    EXPECT_EQ(testing::ReadBytes(path), "old");
    ASSERT_TRUE(file.Append(std::string_view(text).substr(2 * mib + 5)));
    ASSERT_TRUE(file.Commit());
  }
  EXPECT_EQ(testing::ReadBytes(path), text);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});

  bool synced = true;
  {
    const testing::FileSizeLimit limit(mib / 2);
    ReplacingFile file;
    ASSERT_TRUE(file.Open(path));
    // Still in the buffer: the sync's write is the one that goes past the limit.
    ASSERT_TRUE(file.Append(std::string_view(text).substr(0, mib / 2 + 5)));
    synced = file.SyncWritten();
    EXPECT_FALSE(file.Append("more")) << "a failed sync drops the file";
  }
  EXPECT_FALSE(synced);
  EXPECT_EQ(testing::ReadBytes(path), text);
  EXPECT_EQ(folder.Entries(), std::set<std::string>{"site.dxf"});
}

// A folder where no file can be made, holding a file that can be written: the file is
// written in place, cut to the new length only when the save completes, and failures are
// still reported. A read-only file there, or a new name, cannot be opened.
TEST_F(ReplacingFileTest, AWritableFileInAReadOnlyFolderIsWrittenInPlace) {
  const std::size_t mib = ReplacingFile::kBufferSize;
  std::string several(3 * mib + 5, 'n');
  for (std::size_t i = 0; i < several.size(); i += 991) several[i] = static_cast<char>('b' + i % 19);
  struct Case {
    const char* name;
    std::string old;
    std::string text;
    mode_t mode;       // of the file that is there
    bool commit;       // else Discard
    rlim_t sizeLimit;  // 0: none
    bool opens;
    bool committed;
    std::string after;  // the file's bytes afterwards
  };
  const std::string longOld(5000, 'o');
  const Case cases[] = {
      {"a shorter text over a longer file", longOld, "new", 0666, true, 0, true, true, "new"},
      {"several buffers", "old", several, 0666, true, 0, true, true, several},
      {"discarded before a buffer was written", longOld, "new", 0666, false, 0, true, false, longOld},
      {"a full disk is reported", "old", several, 0666, true, mib, true, false, ""},
      {"a read-only file", "old", "new", 0444, true, 0, false, false, "old"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const testing::ScratchFolder scratch;
    const std::string readOnly = scratch / "ro";
    ASSERT_EQ(chmod(scratch.Path().c_str(), 0755), 0);
    ASSERT_EQ(mkdir(readOnly.c_str(), 0755), 0);
    const std::string path = readOnly + "/site.dxf";
    testing::WriteBytes(path, c.old);
    ASSERT_EQ(chmod(path.c_str(), c.mode), 0);
    ASSERT_EQ(chmod(readOnly.c_str(), 0555), 0);

    bool opened = false;
    bool committed = false;
    {
      const testing::UnprivilegedFiles unprivileged;
      if (!unprivileged.Active()) GTEST_SKIP() << "cannot give up the privilege to pass permission checks";
      const std::string probe = readOnly + "/probe";
      const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
      if (fd >= 0) {
        close(fd);
        unlink(probe.c_str());
        GTEST_SKIP() << "this file system lets a read-only folder take new files";
      }
      std::optional<testing::FileSizeLimit> limit;
      if (c.sizeLimit != 0) limit.emplace(c.sizeLimit);
      ReplacingFile file;
      opened = file.Open(path);
      if (opened) {
        bool appended = true;
        for (std::size_t done = 0; done < c.text.size() && appended; done += mib / 3)
          appended = file.Append(std::string_view(c.text).substr(done, mib / 3));
        if (c.commit) {
          committed = appended && file.Commit();
        } else {
          file.Discard();
        }
      }
      EXPECT_FALSE(ReplacingFile().Open(readOnly + "/new.dxf")) << "no new file in the folder";
    }
    EXPECT_EQ(opened, c.opens);
    EXPECT_EQ(committed, c.committed);
    if (c.sizeLimit == 0) {
      EXPECT_EQ(testing::ReadBytes(path), c.after);
    }
    EXPECT_EQ(std::filesystem::status(path).permissions(), static_cast<std::filesystem::perms>(c.mode));
    std::set<std::string> entries;
    for (const auto& entry : std::filesystem::directory_iterator(readOnly))
      entries.insert(entry.path().filename());
    EXPECT_EQ(entries, std::set<std::string>{"site.dxf"});
    chmod(readOnly.c_str(), 0755);  // lets the scratch folder go
  }
}

// A pipe (or a device) cannot be renamed over: it is written directly and stays a pipe.
TEST_F(ReplacingFileTest, APipeIsWrittenDirectly) {
  const std::string path = folder / "pipe";
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  std::string received;
  std::thread reader([&] { received = testing::ReadBytes(path); });
  ReplacingFile file;
  const bool opened = file.Open(path);
  const bool written = opened && file.Append("through the pipe") && file.Commit();
  if (!opened) std::ofstream(path).close();  // lets the reader finish
  reader.join();
  EXPECT_TRUE(written);
  EXPECT_EQ(received, "through the pipe");
  struct stat st {};
  ASSERT_EQ(lstat(path.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace varnelo
