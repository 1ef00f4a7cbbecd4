// What the writers of files do to what stands at the path they are given:
// .export, SAVE, the session's log and the history, each into a regular file,
// a symlink, a FIFO, a device node and a directory.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "database/Database.h"
#include "formats/RelationText.h"
#include "io/FileError.h"
#include "io/ReplaceFile.h"
#include "shell/History.h"
#include "shell/PrintTarget.h"
#include "shell/ShellCommands.h"
#include "support/TemporaryDirectory.h"
#include "types/Interruption.h"

namespace minidb {
namespace {

namespace fs = std::filesystem;

constexpr const char* kOldContents = "SHOW old ;\n";

mode_t currentUmask() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Ends the test binary, failing, if a test waits longer than a minute: a
// FIFO that is waited on would hang it.
class Deadline {
 public:
  Deadline() { ::alarm(60); }
  ~Deadline() { ::alarm(0); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
};

struct Writer {
  const char* name;
  // Writes into `path`, stream or file mode as the writer does; the error
  // message, empty on success.
  std::function<bool(Database&, const std::string& path, std::string& error)> write;
  bool isStream = true;
  mode_t newFileMode = 0666 & ~currentUmask();
  // The history adds its lines to those already in the file.
  bool keepsOldLines = false;
};

const Writer kWriters[] = {
    {".export",
     [](Database& database, const std::string& path, std::string& error) {
       return exportCsvFile(*database.findRelation("r"), path, error);
     }},
    {"SAVE",
     [](Database& database, const std::string&, std::string& error) {
       ExecuteResult result = database.execute("SAVE r ;");
       error = result.error;
       return result.succeeded;
     },
     false},
    {"the session's log", [](Database& database, const std::string& path,
                             std::string& error) { return database.saveLog(path, error); }},
    {"the history",
     [](Database&, const std::string& path, std::string&) {
       return shell::appendHistory(path, {"SHOW r ;"});
     },
     true, 0600 & ~currentUmask(), true},
};

// What a writer writes into a place where nothing stood.
// The relation r, its statements run and logged as the shell runs and logs
// its lines.
void fill(Database& database) {
  for (const char* line : {"CREATE TABLE r ( a INTEGER ) ;", "INSERT INTO r VALUES FROM ( 7 ) ;"}) {
    database.log(line);
    database.execute(line);
  }
}

std::string freshContents(const Writer& writer) {
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory inside(directory.path());
  Database database{CommandLogging::kKept};
  fill(database);
  std::string error;
  EXPECT_TRUE(writer.write(database, "r.db", error)) << writer.name << ": " << error;
  return testing::readFile(directory / "r.db");
}

// What stands at a path: its type, permission bits and, for a link, where it
// leads, for a device its number.
struct Node {
  mode_t type = 0;
  mode_t mode = 0;
  std::string linkText;
  dev_t device = 0;
  bool operator==(const Node&) const = default;
};

std::optional<Node> nodeAt(const fs::path& path) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return std::nullopt;
  Node node{status.st_mode & S_IFMT, status.st_mode & 07777, "", status.st_rdev};
  if (S_ISLNK(status.st_mode)) node.linkText = fs::read_symlink(path).string();
  return node;
}

void PrintTo(const Node& node, std::ostream* out) {
  *out << "type " << std::oct << node.type << " mode " << node.mode << std::dec;
  if (!node.linkText.empty()) *out << " -> " << node.linkText;
}

// Makes a device node with the numbers of one of the system's; false where
// this process may not.
bool makeDevice(const fs::path& path, unsigned minor) {
  return ::mknod(path.c_str(), S_IFCHR | 0620, makedev(1, minor)) == 0 &&
         ::chmod(path.c_str(), 0620) == 0;
}

struct Target {
  const char* what;
  // Makes "r.db" in the directory; false when it cannot be made here.
  std::function<bool(const fs::path&)> make;
  // The node that receives the contents, relative to the directory unless
  // absolute, and whether a reader of the FIFO r.db waits for them.
  std::string receiver = "r.db";
  bool readFifo = false;
  // The error of a stream writer and of a file writer: 0, an errno value or
  // kNotRegularFile.
  int streamError = 0;
  int fileError = 0;
};

bool writeOld(const fs::path& path, mode_t mode) {
  testing::writeFile(path, kOldContents);
  return ::chmod(path.c_str(), mode) == 0;
}

const Target kTargets[] = {
    {"a regular file of mode 0600", [](const fs::path& d) { return writeOld(d / "r.db", 0600); }},
    {"a regular file of mode 0644", [](const fs::path& d) { return writeOld(d / "r.db", 0644); }},
    {"a symlink to a file",
     [](const fs::path& d) {
       fs::create_directory(d / "sub");
       fs::create_symlink("sub/data", d / "r.db");
       return writeOld(d / "sub" / "data", 0640);
     },
     "sub/data"},
    {"a dangling symlink",
     [](const fs::path& d) {
       fs::create_directory(d / "sub");
       fs::create_symlink("sub/new", d / "r.db");
       return true;
     },
     "sub/new"},
    {"a symlink to /dev/null",
     [](const fs::path& d) {
       fs::create_symlink("/dev/null", d / "r.db");
       return true;
     },
     "/dev/null", false, 0, kNotRegularFile},
    {"a FIFO with a reader",
     [](const fs::path& d) { return ::mkfifo((d / "r.db").c_str(), 0640) == 0; }, "r.db", true, 0,
     kNotRegularFile},
    {"a FIFO without a reader",
     [](const fs::path& d) { return ::mkfifo((d / "r.db").c_str(), 0640) == 0; }, "r.db", false,
     ENXIO, kNotRegularFile},
    {"a device node that discards", [](const fs::path& d) { return makeDevice(d / "r.db", 3); },
     "r.db", false, 0, kNotRegularFile},
    {"a device node that is full", [](const fs::path& d) { return makeDevice(d / "r.db", 7); },
     "r.db", false, ENOSPC, kNotRegularFile},
    {"a directory",
     [](const fs::path& d) {
       fs::create_directory(d / "r.db");
       return ::chmod((d / "r.db").c_str(), 0750) == 0;
     },
     "r.db", false, EISDIR, EISDIR},
    {"a loop of symlinks",
     [](const fs::path& d) {
       fs::create_symlink("other", d / "r.db");
       fs::create_symlink("r.db", d / "other");
       return true;
     },
     "other", false, ELOOP, ELOOP},
};

TEST(FileTargetsTest, EachWriterReplacesOnlyARegularFileAndWritesStreamsStraightThrough) {
  Deadline deadline;
  std::vector<std::string> skipped;
  for (const Writer& writer : kWriters) {
    const std::string contents = freshContents(writer);
    for (const Target& target : kTargets) {
      SCOPED_TRACE(std::string(writer.name) + " into " + target.what);
      testing::TemporaryDirectory directory;
      testing::WorkingDirectory inside(directory.path());
      Database database{CommandLogging::kKept};
      fill(database);
      if (!target.make(directory.path())) {
        skipped.push_back(std::string(target.what) + ": " + std::strerror(errno));
        continue;
      }
      const fs::path receiver =
          target.receiver.front() == '/' ? fs::path(target.receiver) : directory / target.receiver;
      const std::optional<Node> pathBefore = nodeAt(directory / "r.db");
      const std::optional<Node> receiverBefore = nodeAt(receiver);
      const bool hadFile = receiverBefore && receiverBefore->type == S_IFREG;
      int reader = target.readFifo
                       ? ::open((directory / "r.db").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)
                       : -1;

      std::string error;
      const bool written = writer.write(database, "r.db", error);

      const int expected = writer.isStream ? target.streamError : target.fileError;
      EXPECT_EQ(written, expected == 0) << error;
      if (!written && writer.keepsOldLines) {
        EXPECT_EQ(error, "");  // the history is passed over without a word
      } else if (!written) {
        EXPECT_NE(error.find(expected == kNotRegularFile ? "r.db is not a regular file"
                                                         : fileErrorText(expected)),
                  std::string::npos)
            << error;
      }
      // The path is what it was: a link stays a link, leading where it led.
      EXPECT_EQ(nodeAt(directory / "r.db"), pathBefore);
      const std::optional<Node> receiverAfter = nodeAt(receiver);
      if (receiverBefore) {
        EXPECT_EQ(receiverAfter, receiverBefore);
      } else if (written) {
        EXPECT_EQ(receiverAfter, (Node{S_IFREG, writer.newFileMode, "", 0}));
      }
      if (hadFile || (written && !receiverBefore)) {
        const std::string old = hadFile ? kOldContents : "";
        EXPECT_EQ(testing::readFile(receiver), !written               ? old
                                               : writer.keepsOldLines ? old + contents
                                                                      : contents);
      }
      if (reader >= 0) {
        char buffer[1 << 16];
        ssize_t got = ::read(reader, buffer, sizeof buffer);
        EXPECT_EQ(std::string(buffer, got > 0 ? static_cast<std::size_t>(got) : 0),
                  written ? contents : "");
        ::close(reader);
      }
      // Nothing else is left in the directory.
      for (const auto& entry : fs::directory_iterator(directory.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos);
      }
    }
  }
  if (!skipped.empty()) GTEST_SKIP() << "device nodes cannot be made here: " << skipped.front();
}

TEST(FileTargetsTest, AReplacementWrittenInChunksTakesThePlaceOfTheOldFileOnlyAtItsCommit) {
  testing::TemporaryDirectory directory;
  const std::string path = (directory / "out.txt").string();
  ASSERT_TRUE(writeOld(path, 0640));
  auto onlyOutTxt = [&directory] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory.path())) {
      names.push_back(entry.path().filename().string());
    }
    return names == std::vector<std::string>{"out.txt"};
  };
  for (bool commits : {false, true}) {
    {
      FileReplacement replacement;
      ASSERT_TRUE(replacement.begin(path, {WriteTarget::kStream}));
      ASSERT_TRUE(replacement.write("first,"));
      ASSERT_TRUE(replacement.write("second\n"));
      EXPECT_EQ(testing::readFile(path), kOldContents);
      if (commits) {
        EXPECT_TRUE(replacement.commit()) << fileErrorText(replacement.error());
      }
    }
    EXPECT_EQ(testing::readFile(path), commits ? "first,second\n" : kOldContents);
    EXPECT_EQ(nodeAt(path), (Node{S_IFREG, 0640, "", 0}));
    EXPECT_TRUE(onlyOutTxt());
  }
}

// What must be a regular file is refused at once; what may be a stream is
// read from its writer.
TEST(FileTargetsTest, AFifoIsRefusedOrReadButNeverWaitedOn) {
  Deadline deadline;
  testing::TemporaryDirectory directory;
  testing::WorkingDirectory inside(directory.path());
  ASSERT_EQ(::mkfifo("r.db", 0600), 0);
  Database database;
  ExecuteResult opened = database.execute("OPEN r ;");
  EXPECT_FALSE(opened.succeeded);
  EXPECT_EQ(opened.error, "r.db is not a regular file");
  EXPECT_EQ(shell::readHistory("r.db"), std::vector<std::string>{});

  std::thread writer([] {
    int fd = ::open("r.db", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "a,b\r\n1,x\r\n", 10), 10);
    ::close(fd);
  });
  shell::ShellSettings settings;
  shell::CommandResult imported = shell::runShellCommand(".import r.db t", database, settings);
  writer.join();
  EXPECT_TRUE(imported.succeeded) << imported.error;
  EXPECT_EQ(database.schema("t"), "CREATE TABLE t ( a INTEGER , b VARCHAR(1) ) ;");
  EXPECT_EQ(nodeAt("r.db"), (Node{S_IFIFO, 0600, "", 0}));
}

// .output collects what is printed for its file: a relation whose printing
// was interrupted after its first tuples (csv writes from the first on)
// leaves none of them there.
TEST(FileTargetsTest, AnInterruptedRelationLeavesNothingInTheOutputFile) {
  testing::TemporaryDirectory directory;
  const std::string path = (directory / "out.txt").string();
  Attribute column("x", "INTEGER", false);
  for (int i = 0; i < 1000; ++i) column.addCell(std::to_string(i));
  const Relation relation("r", {column});
  shell::PrintTarget target;
  std::string error;
  ASSERT_TRUE(target.switchTo(path, false, 0, error)) << error;
  target.print("before\n");
  {
    const InterruptibleSection interruptible;
    requestInterrupt();
    EXPECT_THROW(target.printRelation(relation, OutputSettings{OutputMode::kCsv}), Interrupted);
    clearInterruptRequest();
  }
  target.print("after\n");
  ASSERT_TRUE(target.close(error)) << error;
  EXPECT_EQ(testing::readFile(path), "before\nafter\n");
}

}  // namespace
}  // namespace minidb
