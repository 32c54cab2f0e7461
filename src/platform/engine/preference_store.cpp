/*
 * Keeps integer and text preferences under text keys in one SQLite table, and examines an existing
 * file before opening it for writing. Open goes in stages: it inspects the path, builds a missing
 * or empty store under a temporary name, checks the file through a read-only connection, then
 * opens it for writing, repeats the id checks in a transaction and prepares four statements. Those
 * statements are shared by the calls that follow, so each use must reset them before the next.
 * Single writes and batches both end in Step; batches are wrapped in one transaction, and
 * successful writes are announced through NotifyDurableWrite.
 */
#include "platform/engine/preference_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "platform/engine/atomic_file.h"
#include "platform/engine/durable_write.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

constexpr char kMemoryPath[] = ":memory:";
// The closing zero byte belongs to the 16-byte magic, so it is spelled out and the whole array is
// compared with memcmp.
constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                             'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
constexpr size_t kHeaderSize = 100;      // SQLite's database header
constexpr size_t kApplicationIdAt = 68;  // big-endian 32-bit application id in the header

// One value of either kind; the CHECK keeps anything else (NULL, REAL, BLOB) out of the table.
constexpr char kCreateTable[] =
    "CREATE TABLE IF NOT EXISTS preferences ("
    " key TEXT PRIMARY KEY NOT NULL,"
    " value NOT NULL CHECK (typeof(value) IN ('integer', 'text'))"
    ") WITHOUT ROWID";
constexpr char kGetSql[] = "SELECT value FROM preferences WHERE key = ?1";
// A key has one row, so writing replaces a value of either kind: text written over an integer
// turns it into a text key, and GetInt then answers with its default.
constexpr char kSetSql[] =
    "INSERT INTO preferences (key, value) VALUES (?1, ?2)"
    " ON CONFLICT (key) DO UPDATE SET value = excluded.value";
constexpr char kDeleteSql[] = "DELETE FROM preferences WHERE key = ?1";
constexpr char kAllSql[] = "SELECT key, value FROM preferences ORDER BY key";

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  out.append(s);
  out += '"';
  return out;
}

// The text takes 11 bytes with its terminator ("0x", eight digits, zero), so it fits the buffer:
// 258 becomes 0x00000102.
std::string Hex32(uint32_t v) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "0x%08X", v);
  return buf;
}

// SQLite's own message plus the operating system's reason, when there is one.
std::string SqliteReason(sqlite3* db) {
  // sqlite3_open_v2 leaves the handle null only when it cannot allocate one, so there is no
  // connection to ask for a message.
  if (db == nullptr) return "out of memory";
  std::string why = sqlite3_errmsg(db);
  int sysErr = sqlite3_system_errno(db);
  if (sysErr != 0) {
    why += " (";
    why += std::strerror(sysErr);
    why += ')';
  }
  return why;
}

// Gives the folder to test or sync: "prefs.db" yields ".", "/prefs.db" yields "/", and
// "a/prefs.db" yields "a".
std::string ParentFolder(const std::string& path) {
  size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

// Runs one statement that needs no result rows.
bool Exec(sqlite3* db, const char* sql, std::string* why) {
  char* msg = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
  *why = msg != nullptr ? msg : SqliteReason(db);
  // The message was allocated by SQLite and must go back through its own free, which accepts null;
  // *why already holds a copy.
  sqlite3_free(msg);
  return false;
}

// Runs a query and returns its first column of its first row as text (empty when no row).
bool QueryText(sqlite3* db, const char* sql, std::string* out, std::string* why) {
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    *why = SqliteReason(db);
    sqlite3_finalize(stmt);
    return false;
  }
  int rc = sqlite3_step(stmt);
  // Cleared before the row is looked at, so a query without rows, or with NULL in its first
  // column, leaves an empty string and not the caller's old text.
  out->clear();
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    if (text != nullptr) out->assign(reinterpret_cast<const char*>(text));
  } else if (rc != SQLITE_DONE) {
    *why = SqliteReason(db);
    sqlite3_finalize(stmt);
    return false;
  }
  // The column's bytes belong to the statement, so the statement is finalized only after they have
  // been copied into *out.
  sqlite3_finalize(stmt);
  return true;
}

// Reads the number from its text form. No row and NULL both come out as 0, which callers treat the
// same as an id or version that was never set.
bool QueryInt(sqlite3* db, const char* sql, int64_t* out, std::string* why) {
  std::string text;
  if (!QueryText(db, sql, &text, why)) return false;
  *out = text.empty() ? 0 : std::strtoll(text.c_str(), nullptr, 10);
  return true;
}

// What a path on disk turned out to be before SQLite is let near it.
enum class OnDisk { Missing, Empty, Database };

// Looks at the path without changing anything. Sets *why and returns false when it must be
// refused; the checks on the 16-byte magic and the header's application id need no SQLite.
bool InspectPath(const std::string& path, OnDisk* kind, std::string* why) {
  struct stat st {};
  // lstat: the store is written in place, so a link would carry its writes elsewhere.
  if (::lstat(path.c_str(), &st) != 0) {
    int err = errno;
    // ENOENT alone is not yet a refusal: a store can still be made there if the folder passes the
    // tests below. Any other error leaves unknown what is at the path, so it is refused.
    if (err != ENOENT) {
      *why = std::string("the path cannot be reached (") + std::strerror(err) + ")";
      return false;
    }
    std::string folder = ParentFolder(path);
    struct stat fst {};
    // stat follows links here, unlike the lstat above, so the folder may be reached through a link
    // although the store file itself may not be one.
    if (::stat(folder.c_str(), &fst) != 0) {
      *why = "its folder " + Quoted(folder) + " does not exist (" + std::strerror(errno) + ")";
      return false;
    }
    if (!S_ISDIR(fst.st_mode)) {
      *why = Quoted(folder) + " is not a folder";
      return false;
    }
    // Making a file in a folder needs both write and search permission on it.
    if (::access(folder.c_str(), W_OK | X_OK) != 0) {
      *why = "its folder " + Quoted(folder) + " cannot be written (" + std::strerror(errno) + ")";
      return false;
    }
    *kind = OnDisk::Missing;
    return true;
  }
  if (S_ISLNK(st.st_mode)) {
    *why = "it is a link, which is not followed; it was left untouched";
    return false;
  }
  if (S_ISDIR(st.st_mode)) {
    *why = "it is a folder, not a file";
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    *why = "it is not a regular file";
    return false;
  }
  if (::access(path.c_str(), R_OK | W_OK) != 0) {
    *why = std::string("the file cannot be read and written (") + std::strerror(errno) + ")";
    return false;
  }
  // The WAL journal and its index live beside the file, so the folder must be writable too.
  std::string folder = ParentFolder(path);
  if (::access(folder.c_str(), W_OK | X_OK) != 0) {
    *why = "its folder " + Quoted(folder) + " cannot be written (" + std::strerror(errno) + ")";
    return false;
  }
  // An empty file has no header to compare. Open handles it like a missing one, and the finished
  // store is renamed over it.
  if (st.st_size == 0) {
    *kind = OnDisk::Empty;
    return true;
  }

  // If the path became a pipe after the lstat, O_NONBLOCK keeps this open from waiting for a
  // writer; O_NOCTTY keeps a terminal from becoming the process's controlling one.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *why = std::string("the file cannot be read (") + std::strerror(errno) + ")";
    return false;
  }
  unsigned char header[kHeaderSize];
  size_t got = 0;
  // A read may return fewer bytes than asked, so the loop runs until 100 bytes are in, the file
  // ends or a real error comes. An interrupted call is simply repeated.
  while (got < sizeof header) {
    ssize_t n = ::read(fd, header + got, sizeof header - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      // Saved before close, which may set errno itself.
      int err = errno;
      ::close(fd);
      *why = std::string("the file cannot be read (") + std::strerror(err) + ")";
      return false;
    }
    if (n == 0) break;
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  // The length is tested first, so a file shorter than 16 bytes is refused without comparing
  // header bytes that were never filled.
  if (got < sizeof kMagic || std::memcmp(header, kMagic, sizeof kMagic) != 0) {
    *why = "the file is not an SQLite database; it was left untouched";
    return false;
  }
  // The id takes bytes 68 to 71, so at least 72 bytes must have been read. With fewer, the
  // decision is left to the SQLite checks that follow.
  if (got >= kApplicationIdAt + 4) {
    // The first byte is the highest: 00 00 01 02 gives 0x00000102. Each byte is widened to 32 bits
    // before its shift, so the top one does not land in an int's sign bit.
    uint32_t id = (uint32_t{header[kApplicationIdAt]} << 24) |
                  (uint32_t{header[kApplicationIdAt + 1]} << 16) |
                  (uint32_t{header[kApplicationIdAt + 2]} << 8) |
                  uint32_t{header[kApplicationIdAt + 3]};
    // Id 0 is what a database has when no program has marked it, so it passes here;
    // CheckExistingDatabase then refuses it if it holds tables.
    if (id != 0 && id != static_cast<uint32_t>(PreferenceStore::kApplicationId)) {
      *why = "the database belongs to another program (application id " + Hex32(id) +
             ", a Quarrimo preference store has " +
             Hex32(static_cast<uint32_t>(PreferenceStore::kApplicationId)) +
             "); it was left untouched";
      return false;
    }
  }
  *kind = OnDisk::Database;
  return true;
}

// True when the file's one table is the preferences table as this build makes it: a text key
// that is the primary key and a value, both NOT NULL. False with *why empty for another shape.
bool HasOnlyOurTable(sqlite3* db, std::string* why) {
  // Each column is written as name:type:notnull:pk in column order, so "value::1:0" is a column
  // with no declared type, NOT NULL and outside the primary key. A missing table gives an empty
  // shape, which does not match.
  std::string shape;
  if (!QueryText(db,
                 "SELECT group_concat(name || ':' || type || ':' || \"notnull\" || ':' || pk, ',')"
                 " FROM (SELECT * FROM pragma_table_info('preferences') ORDER BY cid)",
                 &shape, why)) {
    return false;
  }
  int64_t tables = 0;
  if (!QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", &tables, why)) {
    return false;
  }
  // An empty *why with a false result tells the caller that the queries worked but the shape
  // differs, so it can word that refusal apart from a read error.
  why->clear();
  return tables == 1 && shape == "key:TEXT:1:1,value::1:0";
}

// Checks an existing database through a read-only connection that never checkpoints, so that a
// refused file is not written to: application id (as SQLite sees it, WAL included), schema
// version, and PRAGMA quick_check.
bool CheckExistingDatabase(const std::string& sqlitePath, std::string* why) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(sqlitePath.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOFOLLOW,
                           nullptr);
  if (rc != SQLITE_OK) {
    *why = "the database cannot be opened: " + SqliteReason(db);
    // A failed open can still hand back a connection, which has to be closed; closing null does
    // nothing.
    sqlite3_close_v2(db);
    return false;
  }
  sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_busy_timeout(db, PreferenceStore::kBusyTimeoutMs);

  bool ok = false;
  std::string err;
  int64_t appId = 0, version = 0, tables = 0;
  std::string check;
  // The tests run in order and the first failure decides the message. An unmarked database passes
  // only without tables, since Open can still claim it, and a marked one without tables passes
  // because Open creates the table. An older schema version passes too, and Open raises it.
  if (!QueryInt(db, "PRAGMA application_id", &appId, &err)) {
    *why = "the database cannot be read: " + err + "; it was left untouched";
  } else if (appId != 0 && appId != PreferenceStore::kApplicationId) {
    *why = "the database belongs to another program (application id " +
           Hex32(static_cast<uint32_t>(appId)) + "); it was left untouched";
  } else if (!QueryInt(db, "PRAGMA user_version", &version, &err) ||
             !QueryInt(db, "SELECT count(*) FROM sqlite_master WHERE type = 'table'", &tables,
                       &err)) {
    *why = "the database cannot be read: " + err + "; it was left untouched";
  } else if (appId == 0 && tables != 0) {
    *why =
        "the database has tables but no Quarrimo application id, so it is not a preference "
        "store; it was left untouched";
  } else if (appId != 0 && tables != 0 && !HasOnlyOurTable(db, &err)) {
    *why = err.empty() ? "the database's preferences table is not the store's (other columns or "
                         "other tables); it was left untouched"
                       : "the database cannot be read: " + err + "; it was left untouched";
  } else if (version > PreferenceStore::kSchemaVersion) {
    *why = "the store was written by a newer version (schema " + std::to_string(version) +
           ", this build knows " + std::to_string(PreferenceStore::kSchemaVersion) +
           "); it was left untouched";
  } else if (!QueryText(db, "PRAGMA quick_check", &check, &err)) {
    *why = "the database fails its quick check: " + err + "; it was left untouched";
  } else if (check != "ok") {
    *why = "the database fails its quick check: " + check + "; it was left untouched";
  } else {
    ok = true;
  }
  // Each outcome of the chain arrives here, so the connection is closed once whatever was found.
  sqlite3_close_v2(db);
  return ok;
}

// A new name is recorded in the folder, so the folder needs its own fsync for the rename to
// survive a power loss. This is best effort: a failure is not reported, as the store is already in
// place.
void SyncFolder(const std::string& folder) {
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

void RemoveWithJournals(const std::string& path) {
  // The empty suffix stands for the file itself. A name that does not exist only makes its unlink
  // fail, which is ignored.
  for (const char* suffix : {"", "-journal", "-wal", "-shm"}) {
    ::unlink((path + suffix).c_str());
  }
}

// Makes a new store whole under a temporary name (the table, the ids, the WAL journal mode) and
// renames it into place. Made in place, a kill during the first writes left the file beside a
// rollback journal, and a file with such a journal cannot be checked read-only: it was refused
// at every later start. Cut short here, only the temporary file is left, which the next start
// removes; its name cannot be foreseen, so nothing can be planted there first.
bool CreateStoreFile(const std::string& path, const std::string& sqlitePath, std::string* why) {
  // Drawn once, because both names must mean the same file: system calls use the plain path, while
  // SQLite may get it with "./" in front.
  const std::string suffix = TemporarySuffix();
  const std::string tmp = path + suffix;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2((sqlitePath + suffix).c_str(), &db,
                      SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOFOLLOW,
                      nullptr) != SQLITE_OK) {
    *why = "the file cannot be created: " + SqliteReason(db);
    sqlite3_close_v2(db);
    return false;
  }
  std::string mode;
  // The journal in memory: nothing is written beside the temporary file until it is whole.
  bool ok =
      Exec(db, "PRAGMA journal_mode = MEMORY", why) && Exec(db, "PRAGMA synchronous = FULL", why) &&
      Exec(db, "BEGIN IMMEDIATE", why) && Exec(db, kCreateTable, why) &&
      Exec(db,
           ("PRAGMA application_id = " + std::to_string(PreferenceStore::kApplicationId)).c_str(),
           why) &&
      Exec(db, ("PRAGMA user_version = " + std::to_string(PreferenceStore::kSchemaVersion)).c_str(),
           why) &&
      Exec(db, "COMMIT", why) && QueryText(db, "PRAGMA journal_mode = WAL", &mode, why);
  if (ok && mode != "wal") {
    ok = false;
    *why = "the WAL journal cannot be switched on (journal mode stays " + mode + ")";
  }
  // Closing comes before the sync and the rename: the last connection to close moves the WAL's
  // content into the database file, so that file is complete on its own. The close runs even after
  // a failure, and testing ok second keeps the earlier reason in *why.
  if (sqlite3_close_v2(db) != SQLITE_OK && ok) {
    ok = false;
    *why = "the new file cannot be closed";
  }
  if (ok) {
    // SQLite's descriptor is gone by now, so the file is opened again for the sync. Syncing before
    // the rename keeps the final name from pointing at content that has not reached the disk.
    const int fd = ::open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    ok = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0) ::close(fd);
    if (!ok) *why = std::string("the new file cannot be synced (") + std::strerror(errno) + ")";
  }
  // The temporary name is the path plus a suffix, so both lie in the same folder and the rename is
  // atomic: the path shows either what was there before or the whole store.
  if (ok && ::rename(tmp.c_str(), path.c_str()) != 0) {
    ok = false;
    *why = std::string("the new file cannot be put in place (") + std::strerror(errno) + ")";
  }
  if (!ok) {
    RemoveWithJournals(tmp);
    *why = "the store cannot be made: " + *why;
    return false;
  }
  SyncFolder(ParentFolder(path));
  return true;
}

// Clears a statement's state and bindings when a call leaves, whichever way it leaves.
class StatementUse {
 public:
  explicit StatementUse(sqlite3_stmt* stmt) : stmt_(stmt) {}
  ~StatementUse() {
    // Resetting a SELECT ends the read it holds open, but it leaves the bindings in place. They
    // are cleared separately because they point at the caller's bytes, which may be gone after the
    // call.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

 private:
  sqlite3_stmt* stmt_;
};

// SQLite takes the length as an int, so a longer text is refused before the cast could change it.
// A null pointer would bind NULL, which the table rejects, so an empty view without data is bound
// as "".
int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  if (text.size() > static_cast<size_t>(INT_MAX)) return SQLITE_TOOBIG;
  // SQLITE_STATIC: the bytes outlive the step; StatementUse clears the binding afterwards.
  return sqlite3_bind_text(stmt, index, text.data() != nullptr ? text.data() : "",
                           static_cast<int>(text.size()), SQLITE_STATIC);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const unsigned char* text = sqlite3_column_text(stmt, column);
  // Asked after the text, since fetching the text may convert the value and the length must be
  // that of the converted form. Using the length also keeps zero bytes inside a value.
  int bytes = sqlite3_column_bytes(stmt, column);
  if (text == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(text), static_cast<size_t>(bytes));
}

// Absent and Error are kept apart because the getters answer both with the default but log only
// the second.
enum class Lookup { Absent, Integer, Text, Error };

}  // namespace

// Returns null on failure, with the reason in *error, or in the log when the caller passed no
// place for it. A file on disk goes through inspection, creation if needed and the read-only check
// before the writable connection; ":memory:" skips all of these.
std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path, std::string* error,
                                                       PreferenceOptions options) {
  auto fail = [&](const std::string& why) -> std::unique_ptr<PreferenceStore> {
    std::string message = "cannot open preference store " + Quoted(path) + ": " + why;
    if (error != nullptr) {
      *error = std::move(message);
    } else {
      Log::Error(message);
    }
    return nullptr;
  };

  const bool memory = path == kMemoryPath;
  std::string why;
  OnDisk kind = OnDisk::Missing;
  // This libsqlite3 may read "file:" names as URIs; a relative path is made plainly relative.
  std::string sqlitePath = path;
  if (!memory) {
    // SQLite would take an empty name as a request for a private temporary database, and the
    // preferences would vanish when it closes.
    if (path.empty()) return fail("no file name was given");
    if (path.rfind("file:", 0) == 0) sqlitePath = "./" + path;
    if (!InspectPath(path, &kind, &why)) return fail(why);
    if (kind != OnDisk::Database) {
      if (!CreateStoreFile(path, sqlitePath, &why)) return fail(why);
      kind = OnDisk::Database;  // ours now, opened as any other
    }
    // A store made just above passes through the same check as one found on disk.
    if (!CheckExistingDatabase(sqlitePath, &why)) return fail(why);
  }

  sqlite3* db = nullptr;
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW;
  // For a file on disk the kind is Database by now, so the flag is added only for the memory
  // store. If the file has vanished since the check, the open fails and no empty, unchecked one
  // appears in its place.
  if (memory || kind == OnDisk::Missing) flags |= SQLITE_OPEN_CREATE;
  if (sqlite3_open_v2(sqlitePath.c_str(), &db, flags, nullptr) != SQLITE_OK) {
    why = "the file cannot be " + std::string(kind == OnDisk::Missing ? "created" : "opened") +
          ": " + SqliteReason(db);
    sqlite3_close_v2(db);
    return fail(why);
  }
  // From here on the store owns the connection and closes it on every path.
  std::unique_ptr<PreferenceStore> store(new PreferenceStore(path, db));
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  // SQLite may fall back to read-only access and still report success, so the connection is asked
  // directly here and not left to fail at its first write.
  if (!memory && sqlite3_db_readonly(db, "main") == 1) return fail("the file is read-only");

  std::string mode;
  if (!QueryText(db, "PRAGMA journal_mode = WAL", &mode, &why)) {
    return fail("the WAL journal cannot be switched on: " + why);
  }
  // A memory database cannot use WAL and answers "memory", so the mode is insisted on only for
  // files.
  if (!memory && mode != "wal") {
    return fail("the WAL journal cannot be switched on (journal mode stays " + mode + ")");
  }
  // This has to come before BEGIN, as the setting cannot change inside a transaction. With FULL
  // the WAL is synced at each commit; with NORMAL a power loss may undo the latest commits but
  // does not corrupt the database.
  if (!Exec(db, options.syncFull ? "PRAGMA synchronous = FULL" : "PRAGMA synchronous = NORMAL",
            &why)) {
    return fail("cannot set the synchronous mode: " + why);
  }

  // Create the table and mark the file as ours, in one transaction.
  if (!Exec(db, "BEGIN IMMEDIATE", &why)) return fail("cannot start the setup: " + why);
  // The id and version are read again under the write lock, because another process may have
  // changed the file since the read-only check released it.
  int64_t appId = 0, version = 0;
  bool ok = QueryInt(db, "PRAGMA application_id", &appId, &why) &&
            QueryInt(db, "PRAGMA user_version", &version, &why);
  if (ok && appId != 0 && appId != kApplicationId) {
    ok = false;
    why = "the database belongs to another program (application id " +
          Hex32(static_cast<uint32_t>(appId)) + ")";
  } else if (ok && version > kSchemaVersion) {
    ok = false;
    why = "the store was written by a newer version (schema " + std::to_string(version) + ")";
  }
  ok = ok && Exec(db, kCreateTable, &why);
  // Only an unmarked database is stamped. A file from CreateStoreFile already carries the id,
  // while a memory database starts at 0 and gets it here.
  if (ok && appId == 0) {
    ok = Exec(db, ("PRAGMA application_id = " + std::to_string(kApplicationId)).c_str(), &why);
  }
  if (ok && version < kSchemaVersion) {
    ok = Exec(db, ("PRAGMA user_version = " + std::to_string(kSchemaVersion)).c_str(), &why);
  }
  ok = ok && Exec(db, "COMMIT", &why);
  if (!ok) {
    std::string ignored;
    // Some errors make SQLite roll back by itself, and a second ROLLBACK would fail, so autocommit
    // shows whether one is still needed. Its message goes to a separate string to keep the first
    // reason in why.
    if (sqlite3_get_autocommit(db) == 0) Exec(db, "ROLLBACK", &ignored);
    return fail(why);
  }

  // Comes after the setup, since a statement compiles only against a table that exists.
  if (!store->Prepare(&why)) return fail("the preference table cannot be used: " + why);
  return store;
}

PreferenceStore::PreferenceStore(std::string path, sqlite3* db) : path_(std::move(path)), db_(db) {}

PreferenceStore::~PreferenceStore() {
  // Statements go before the connection they belong to. Finalizing null does nothing, so this also
  // works for a store whose Prepare stopped halfway.
  sqlite3_finalize(get_);
  sqlite3_finalize(set_);
  sqlite3_finalize(del_);
  sqlite3_finalize(all_);
  sqlite3_close_v2(db_);
}

bool PreferenceStore::Prepare(std::string* why) {
  const struct {
    const char* sql;
    sqlite3_stmt** stmt;
  } statements[] = {{kGetSql, &get_}, {kSetSql, &set_}, {kDeleteSql, &del_}, {kAllSql, &all_}};
  for (const auto& s : statements) {
    // The flag tells SQLite that the statement will be kept for long and reused, which affects how
    // it allocates its memory.
    if (sqlite3_prepare_v3(db_, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.stmt, nullptr) !=
        SQLITE_OK) {
      *why = SqliteReason(db_);
      return false;
    }
  }
  return true;
}

const std::string& PreferenceStore::Path() const {
  return path_;
}

// Asks the connection what is in force and does not repeat what Open requested. If a query fails,
// the mode is left empty and the numbers keep the struct's own defaults.
PreferenceDurability PreferenceStore::Durability() const {
  PreferenceDurability d;
  std::string why;
  int64_t n = 0;
  if (!QueryText(db_, "PRAGMA journal_mode", &d.journalMode, &why)) d.journalMode.clear();
  if (QueryInt(db_, "PRAGMA synchronous", &n, &why)) d.synchronous = static_cast<int>(n);
  if (QueryInt(db_, "PRAGMA busy_timeout", &n, &why)) d.busyTimeoutMs = static_cast<int>(n);
  return d;
}

// Takes the message and code from the connection's last error, so call it before another SQLite
// call on db_ can replace them.
void PreferenceStore::LogError(std::string_view what, std::string_view key) const {
  std::string message = "preference store " + Quoted(path_) + ": cannot " + std::string(what) +
                        " " + Quoted(key) + ": " + SqliteReason(db_) + " (code " +
                        std::to_string(sqlite3_extended_errcode(db_)) + ")";
  Log::Error(message);
}

namespace {

// Reads the value under key from the prepared SELECT.
Lookup Find(sqlite3_stmt* get, std::string_view key, int64_t* integer, std::string* text) {
  StatementUse use(get);
  if (BindText(get, 1, key) != SQLITE_OK) return Lookup::Error;
  int rc = sqlite3_step(get);
  if (rc == SQLITE_DONE) return Lookup::Absent;
  if (rc != SQLITE_ROW) return Lookup::Error;
  // The stored type decides the result, and an output is written only when the kind matches and
  // the caller passed a pointer. Anything but an integer counts as text, which the table's CHECK
  // makes true.
  if (sqlite3_column_type(get, 0) == SQLITE_INTEGER) {
    if (integer != nullptr) *integer = sqlite3_column_int64(get, 0);
    return Lookup::Integer;
  }
  if (text != nullptr) *text = ColumnText(get, 0);
  return Lookup::Text;
}

}  // namespace

bool PreferenceStore::HasKey(std::string_view key) const {
  Lookup found = Find(get_, key, nullptr, nullptr);
  if (found == Lookup::Error) LogError("read", key);
  // A failed read is logged above and then answered like an absent key.
  return found == Lookup::Integer || found == Lookup::Text;
}

std::string PreferenceStore::TypeOf(std::string_view key) const {
  // Steps the SELECT itself because Find reports only integer or text. An empty result means that
  // the key is absent or, after a log line, that the read failed.
  StatementUse use(get_);
  int rc = BindText(get_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_step(get_);
  if (rc == SQLITE_DONE) return {};
  if (rc != SQLITE_ROW) {
    LogError("read", key);
    return {};
  }
  switch (sqlite3_column_type(get_, 0)) {
    case SQLITE_INTEGER:
      return "integer";
    case SQLITE_FLOAT:
      return "real";
    case SQLITE_BLOB:
      return "blob";
    case SQLITE_NULL:
      return "null";
    default:
      return "text";
  }
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  int64_t value = 0;
  Lookup found = Find(get_, key, &value, nullptr);
  if (found == Lookup::Error) LogError("read", key);
  if (found != Lookup::Integer) return defaultValue;
  // A stored 3000000000 exceeds 2147483647, so it gives the warning and the default, not a wrapped
  // negative number; GetInt64 returns it whole.
  if (value < INT_MIN || value > INT_MAX) {
    Log::Warning("preference store " + Quoted(path_) + ": " + Quoted(key) + " holds " +
                 std::to_string(value) + ", outside int's range; read as the default");
    return defaultValue;
  }
  return static_cast<int>(value);
}

int64_t PreferenceStore::GetInt64(std::string_view key, int64_t defaultValue) const {
  int64_t value = 0;
  Lookup found = Find(get_, key, &value, nullptr);
  if (found == Lookup::Error) LogError("read", key);
  return found == Lookup::Integer ? value : defaultValue;
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  std::string value;
  Lookup found = Find(get_, key, nullptr, &value);
  if (found == Lookup::Error) LogError("read", key);
  // Kinds are not converted: a key holding the integer 5 gives the default here, not "5".
  return found == Lookup::Text ? value : std::string(defaultValue);
}

// Only notes the change and its floor; the sum is worked out in Commit from the value found then.
// Writes apply in order and see earlier ones of the same batch, so SetInt 5 followed by AddInt 3
// stores 8 if the floor allows it.
void PreferenceBatch::AddInt(std::string_view key, int32_t delta, int64_t atLeast) {
  writes_.push_back({Kind::Add, std::string(key), delta, {}, atLeast});
}

void PreferenceBatch::SetInt(std::string_view key, int64_t value) {
  writes_.push_back({Kind::Integer, std::string(key), value, {}});
}

void PreferenceBatch::SetString(std::string_view key, std::string_view value) {
  writes_.push_back({Kind::Text, std::string(key), 0, std::string(value)});
}

void PreferenceBatch::DeleteKey(std::string_view key) {
  writes_.push_back({Kind::Delete, std::string(key), 0, {}});
}

// Runs one delete or set and logs a failure, but opens no transaction: alone it commits by itself,
// inside Commit it belongs to the batch. An Add must be turned into an Integer first, since its
// value would stay unbound here and the table refuses NULL.
bool PreferenceStore::Step(const PreferenceBatch::Write& write) {
  const bool erase = write.kind == PreferenceBatch::Kind::Delete;
  const char* what = erase ? "delete" : "write";
  sqlite3_stmt* stmt = erase ? del_ : set_;
  StatementUse use(stmt);
  int rc = BindText(stmt, 1, write.key);
  if (rc == SQLITE_OK && write.kind == PreferenceBatch::Kind::Integer) {
    rc = sqlite3_bind_int64(stmt, 2, write.integer);
  } else if (rc == SQLITE_OK && write.kind == PreferenceBatch::Kind::Text) {
    rc = BindText(stmt, 2, write.text);
  }
  // Deleting a key that does not exist also ends in SQLITE_DONE, so it counts as success.
  if (rc == SQLITE_OK && sqlite3_step(stmt) == SQLITE_DONE) return true;
  LogError(what, write.key);
  return false;
}

bool PreferenceStore::WriteOne(const PreferenceBatch::Write& write) {
  if (Step(write)) {
    // Announced only once the statement has succeeded, which outside a transaction means that it
    // has been committed.
    NotifyDurableWrite();
    return true;
  }
  // Autocommit statements roll themselves back on failure; make sure nothing is left open.
  if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return false;
}

bool PreferenceStore::SetInt(std::string_view key, int64_t value) {
  return WriteOne({PreferenceBatch::Kind::Integer, std::string(key), value, {}});
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  return WriteOne({PreferenceBatch::Kind::Text, std::string(key), 0, std::string(value)});
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  return WriteOne({PreferenceBatch::Kind::Delete, std::string(key), 0, {}});
}

// Applies the whole batch or none of it. An empty batch succeeds without a transaction or a
// notification. *refusedKey is set only when an Add falls below its floor, which lets a caller
// tell that from a database error, provided the string was empty before.
bool PreferenceStore::Commit(const PreferenceBatch& batch, std::string* refusedKey) {
  if (batch.writes_.empty()) return true;
  std::string why;
  // IMMEDIATE takes the write lock at the start, so no other writer can change a value between an
  // Add's read and its write.
  if (!Exec(db_, "BEGIN IMMEDIATE", &why)) {
    Log::Error("preference store " + Quoted(path_) + ": cannot start a transaction: " + why);
    return false;
  }
  bool ok = true;
  for (const PreferenceBatch::Write& write : batch.writes_) {
    if (write.kind != PreferenceBatch::Kind::Add) {
      if (!(ok = Step(write))) break;
      continue;
    }
    // Stays 0 when the key is absent or holds text, so adding 5 to a new key stores 5.
    int64_t stored = 0;
    if (Find(get_, write.key, &stored, nullptr) == Lookup::Error) {
      LogError("read", write.key);
      ok = false;
      break;
    }
    // Held to 32 bits, so no balance ever wraps: the sum cannot overflow 64 bits from there.
    const int64_t sum = std::clamp<int64_t>(
        std::clamp<int64_t>(stored, INT32_MIN, INT32_MAX) + write.integer, INT32_MIN, INT32_MAX);
    // With 30 stored, a delta of -50 and a floor of 0, the sum is -20: the key is reported and the
    // batch's earlier writes are rolled back too. The floor is compared after the clamp, so
    // 2147483600 plus 100 is tested as 2147483647.
    if (sum < write.atLeast) {
      if (refusedKey) *refusedKey = write.key;
      ok = false;
      break;
    }
    if (!(ok = Step({PreferenceBatch::Kind::Integer, write.key, sum, {}}))) break;
  }
  if (ok && !Exec(db_, "COMMIT", &why)) {
    ok = false;
    Log::Error("preference store " + Quoted(path_) + ": cannot commit " +
               std::to_string(batch.writes_.size()) + " writes: " + why);
  }
  // A COMMIT that fails, for instance on a busy database, can leave the transaction open, and the
  // next BEGIN would then fail. Autocommit is back on if SQLite has already rolled back.
  if (!ok && sqlite3_get_autocommit(db_) == 0) {
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  if (ok) NotifyDurableWrite();
  return ok;
}

std::vector<PreferenceValue> PreferenceStore::All() const {
  std::vector<PreferenceValue> values;
  StatementUse use(all_);
  int rc;
  while ((rc = sqlite3_step(all_)) == SQLITE_ROW) {
    PreferenceValue v;
    v.key = ColumnText(all_, 0);
    // Decides which field is filled: text or integer, while the other keeps its default.
    v.isText = sqlite3_column_type(all_, 1) != SQLITE_INTEGER;
    if (v.isText) {
      v.text = ColumnText(all_, 1);
    } else {
      v.integer = sqlite3_column_int64(all_, 1);
    }
    values.push_back(std::move(v));
  }
  // An error midway throws away the rows read so far, so a partial list is not mistaken for the
  // whole store. The caller gets the same empty list as from an empty store; only the log tells
  // them apart.
  if (rc != SQLITE_DONE) {
    LogError("list", "every key");
    return {};
  }
  return values;
}

}  // namespace engine
