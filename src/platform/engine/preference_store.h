// The preference store: integers and texts by key, kept in one SQLite file per profile (the
// system's libsqlite3), or in memory for tests.
//
// Durability: every Set/Delete is its own committed transaction in WAL mode with synchronous
// FULL, so a value whose setter returned true survives the process being killed and a power
// failure, and the file stays consistent. Keys that must change together (a balance and the
// mark that it was paid) go in one PreferenceBatch, committed as one transaction.
//
// Opening never harms a file that is not ours: a file that is not an SQLite database, one that
// carries another program's application id, one that has tables but no application id, one
// written by a newer schema, or one that fails `PRAGMA quick_check` is refused with a message
// naming the file, and is left byte-for-byte as it was (no WAL switched on, nothing written).
//
// Not thread-safe: use one store from one thread (the main thread).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

// One stored entry: an integer (isText false, `integer` set) or a text (isText true, `text` set).
struct PreferenceValue {
  std::string key;
  bool isText = false;
  int64_t integer = 0;
  std::string text;
};

// What the store's connection runs with, as it reports itself.
struct PreferenceDurability {
  std::string journalMode;  // "wal" for a file; "memory" in memory
  int synchronous = -1;     // 0 OFF, 1 NORMAL, 2 FULL, 3 EXTRA; -1 when it cannot be read
  int busyTimeoutMs = -1;   // how long a write waits for another connection's lock
};

// Writes gathered to be committed together by PreferenceStore::Commit: all of them or none.
class PreferenceBatch {
 public:
  void SetInt(std::string_view key, int64_t value);              // stores an integer at commit
  void SetString(std::string_view key, std::string_view value);  // stores a text at commit
  void DeleteKey(std::string_view key);                          // removes the key at commit
  // Adds `delta` to the integer stored at commit (0 when absent), held to 32 bits; the whole
  // batch is refused when the sum would fall below `atLeast`. The stored value is read inside
  // the commit's transaction, so another copy's write in between is counted, never lost.
  void AddInt(std::string_view key, int32_t delta, int64_t atLeast = INT64_MIN);
  bool Empty() const { return writes_.empty(); }  // nothing gathered yet

 private:
  friend class PreferenceStore;
  enum class Kind { Integer, Text, Delete, Add };
  struct Write {
    Kind kind;
    std::string key;
    int64_t integer = 0;
    std::string text;
    int64_t atLeast = INT64_MIN;  // Add only
  };
  std::vector<Write> writes_;  // in the order given; a later write of a key wins
};

// How a store is opened.
struct PreferenceOptions {
  bool syncFull = true;  // false -> synchronous NORMAL (benchmark comparison only; not durable)
};

class PreferenceStore {
 public:
  // SQLite application id that marks a Quarrimo preference store: ASCII "QRMO" (0x51524D4F).
  static constexpr int32_t kApplicationId = 0x51524D4F;
  // Schema version kept in `PRAGMA user_version`; a file with a larger one is refused.
  static constexpr int32_t kSchemaVersion = 1;
  // How long a write waits for another connection's lock before it fails (milliseconds).
  static constexpr int kBusyTimeoutMs = 250;

  // Opens or creates the store at `path` (":memory:" for an in-memory store). On failure returns
  // nullptr and sets *error (if error is non-null; else logs it) to a message naming the file.
  static std::unique_ptr<PreferenceStore> Open(const std::string& path, std::string* error,
                                               PreferenceOptions options = {});

  ~PreferenceStore();  // finalizes the statements and closes the database
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // True when the key holds a value of either kind (false on a read error, which is logged).
  bool HasKey(std::string_view key) const;
  // The kind of value under key as SQLite stores it: "integer", "text", or "real" or "blob"
  // (which only another program can have put there); empty when absent or on a read error
  // (logged).
  std::string TypeOf(std::string_view key) const;
  // The integer under key; defaultValue when absent, stored as text, or outside int's range.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  // The integer under key; defaultValue when absent or stored as text.
  int64_t GetInt64(std::string_view key, int64_t defaultValue = 0) const;
  // The text under key; defaultValue when absent or stored as an integer.
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // Stores an integer (replacing any text); committed before it returns; false (logged) on failure.
  bool SetInt(std::string_view key, int64_t value);
  // Stores a text (replacing any integer); committed before it returns; false (logged) on failure.
  bool SetString(std::string_view key, std::string_view value);
  // Removes the key (true also when it was absent); committed before it returns; false on failure.
  bool DeleteKey(std::string_view key);
  // Commits every write of the batch in one transaction, before it returns: true when all of
  // them hold, false (logged, rolled back, the store unchanged) when any of them failed.
  // A batch refused by an AddInt below its floor writes nothing, logs nothing and names the
  // key in `refusedKey`.
  bool Commit(const PreferenceBatch& batch, std::string* refusedKey = nullptr);
  // Every entry, ordered by key (bytewise); empty on a read error, which is logged.
  std::vector<PreferenceValue> All() const;
  // The path the store was opened with.
  const std::string& Path() const;
  // The live connection's journal, synchronous mode and busy timeout, read back from it.
  PreferenceDurability Durability() const;

 private:
  PreferenceStore(std::string path, sqlite3* db);
  bool Prepare(std::string* why);
  // Binds and runs one write without ending a failed transaction; false (logged) on failure.
  bool Step(const PreferenceBatch::Write& write);
  // One write as its own transaction.
  bool WriteOne(const PreferenceBatch::Write& write);
  void LogError(std::string_view what, std::string_view key) const;

  std::string path_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* get_ = nullptr;  // SELECT value WHERE key = ?1
  sqlite3_stmt* set_ = nullptr;  // upsert (?1 key, ?2 value of either kind)
  sqlite3_stmt* del_ = nullptr;  // DELETE WHERE key = ?1
  sqlite3_stmt* all_ = nullptr;  // SELECT key, value ORDER BY key
};

}  // namespace engine
