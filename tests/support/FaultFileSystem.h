// A file system in memory for the database's tests: it fails the write or
// the sync of a given number (an I/O error, a short write, a full disk from
// then on), forgets on request every byte and every directory entry not yet
// synced, as a power cut does, and counts the syncs by kind.
#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "io/FileSystem.h"

namespace minidb::testing {

class FaultFileSystem final : public FileSystem {
 public:
  enum class Fault { kNone, kWriteError, kShortWrite, kDiskFull, kSyncError };

  // The fault, at the write (or the sync, for kSyncError) numbered `at`,
  // counting from 1 from now on. A full disk stays full.
  void failAt(Fault kind, int at) {
    fault = kind;
    faultAt = at;
    writes = 0;
    syncs = 0;
    diskFull = false;
  }
  // Whether the fault has struck.
  bool struck() const { return hit; }

  // Forgets what was not synced: every file's unsynced bytes and every entry
  // made or removed since its directory was last synced.
  void powerCut() {
    names = durableNames;
    for (auto& [path, node] : names) node->data = node->synced;
    locks.clear();
  }

  int writeCount() const { return writes; }
  int syncCount() const { return syncs; }
  // Syncs of journals (files appended to), of directories, and of files
  // written whole.
  int journalSyncs = 0;
  int directorySyncs = 0;
  int fileSyncs = 0;

  // The file at `path` as it is now; changed in place by the tests that
  // damage a file.
  std::string* file(const std::string& path) {
    auto found = names.find(path);
    return found == names.end() ? nullptr : &found->second->data;
  }

  int checkDirectory(const std::string& path) override {
    if (directories.count(path) != 0) return 0;
    return names.count(path) != 0 ? ENOTDIR : ENOENT;
  }
  int createDirectory(const std::string& path) override {
    if (directories.count(path) != 0 || names.count(path) != 0) return EEXIST;
    directories[path] = true;
    return 0;
  }
  int removeDirectory(const std::string& path) override {
    std::vector<std::string> inside;
    listDirectory(path, inside);
    if (!inside.empty()) return ENOTEMPTY;
    return directories.erase(path) != 0 ? 0 : ENOENT;
  }
  int listDirectory(const std::string& path, std::vector<std::string>& out) override {
    if (directories.count(path) == 0) return ENOENT;
    const std::string prefix = path + "/";
    for (const auto& [name, node] : names) {
      if (name.starts_with(prefix)) out.push_back(name.substr(prefix.size()));
    }
    return 0;
  }
  int syncDirectory(const std::string& path) override {
    if (const int error = sync()) return error;
    ++directorySyncs;
    const std::string prefix = path + "/";
    for (auto it = durableNames.begin(); it != durableNames.end();) {
      it = it->first.starts_with(prefix) ? durableNames.erase(it) : std::next(it);
    }
    for (const auto& [name, node] : names) {
      if (name.starts_with(prefix)) durableNames[name] = node;
    }
    return 0;
  }
  int readFile(const std::string& path, std::string& contents) override {
    auto found = names.find(path);
    if (found == names.end()) return directories.count(path) != 0 ? EISDIR : ENOENT;
    contents = found->second->data;
    return 0;
  }
  int replaceFile(const std::string& path, std::string_view contents) override {
    // Written aside, synced, renamed into place, the directory synced.
    auto node = std::make_shared<Node>();
    if (const int error = write(*node, contents)) return error;
    if (const int error = sync()) return error;
    ++fileSyncs;
    node->synced = node->data;
    names[path] = node;
    return syncDirectory(path.substr(0, path.rfind('/')));
  }
  int removeFile(const std::string& path) override { return names.erase(path) != 0 ? 0 : ENOENT; }
  int openAppend(const std::string& path, bool create, std::unique_ptr<AppendFile>& out) override {
    auto found = names.find(path);
    if (create) {
      names[path] = std::make_shared<Node>();
    } else if (found == names.end()) {
      return ENOENT;
    }
    out = std::make_unique<Appender>(*this, names[path]);
    return 0;
  }
  int lock(const std::string& path, std::unique_ptr<DirectoryLock>& out, pid_t& holder) override {
    if (locks.count(path) != 0 && !locks[path].expired()) {
      holder = 1;
      return EWOULDBLOCK;
    }
    auto held = std::make_shared<Held>();
    locks[path] = held;
    out = std::make_unique<Lock>(held);
    return 0;
  }

 private:
  struct Node {
    std::string data;
    std::string synced;
  };
  struct Held {};
  class Lock final : public DirectoryLock {
   public:
    explicit Lock(std::shared_ptr<Held> held) : held(std::move(held)) {}

   private:
    std::shared_ptr<Held> held;
  };
  class Appender final : public AppendFile {
   public:
    Appender(FaultFileSystem& files, std::shared_ptr<Node> node)
        : files(files), node(std::move(node)) {}
    int append(std::string_view bytes) override { return files.write(*node, bytes); }
    int sync() override {
      if (const int error = files.sync()) return error;
      ++files.journalSyncs;
      node->synced = node->data;
      return 0;
    }
    int truncate(std::uint64_t size) override {
      if (size < node->data.size()) node->data.resize(size);
      return 0;
    }

   private:
    FaultFileSystem& files;
    std::shared_ptr<Node> node;
  };

  int write(Node& node, std::string_view bytes) {
    ++writes;
    if (diskFull) return ENOSPC;
    if (writes == faultAt && fault != Fault::kSyncError && fault != Fault::kNone) {
      hit = true;
      if (fault == Fault::kWriteError) return EIO;
      node.data.append(bytes.substr(0, bytes.size() / 2));
      if (fault == Fault::kDiskFull) diskFull = true;
      return ENOSPC;
    }
    node.data.append(bytes);
    return 0;
  }
  int sync() {
    ++syncs;
    if (fault == Fault::kSyncError && syncs == faultAt) {
      hit = true;
      return EIO;
    }
    return 0;
  }

  std::map<std::string, std::shared_ptr<Node>> names;
  std::map<std::string, std::shared_ptr<Node>> durableNames;
  std::map<std::string, bool> directories;
  std::map<std::string, std::weak_ptr<Held>> locks;
  Fault fault = Fault::kNone;
  int faultAt = 0;
  int writes = 0;
  int syncs = 0;
  bool diskFull = false;
  bool hit = false;
};

}  // namespace minidb::testing
