// The preference store against real SQLite: in-memory databases and temporary files.
#include "platform/engine/preference_store.h"

#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/atomic_file.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Reads the whole file unchanged, for byte comparisons before and after a refusal. A file that
// cannot be opened reads as empty, the same as one with no bytes.
std::string ReadBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Replaces whatever the file held. The stream closes on return, so the bytes are in the file
// before the store is opened on it.
void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// A plain SQLite connection, to look at or prepare files behind the store's back.
class RawDb {
 public:
  // Creates the file when it is missing. The check is an EXPECT because GoogleTest's ASSERT macros
  // return from the function and cannot be used in a constructor.
  explicit RawDb(const fs::path& path) {
    EXPECT_EQ(
        sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr),
        SQLITE_OK);
  }
  // Tests put the object in its own block so that this runs before they read the file or open the
  // store: closing the last connection to a WAL database normally moves the log into the main file
  // and removes it.
  ~RawDb() { sqlite3_close_v2(db_); }
  // Takes one or more statements separated by semicolons. SQLite allocates the message only on an
  // error and it must go back through sqlite3_free, which accepts null.
  void Exec(const std::string& sql) {
    char* msg = nullptr;
    EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &msg), SQLITE_OK)
        << sql << ": " << (msg ? msg : "");
    sqlite3_free(msg);
  }
  // Returns the first column of the first row as text; no row and a NULL value both give an empty
  // string.
  std::string Text(const std::string& sql) {
    sqlite3_stmt* stmt = nullptr;
    std::string out;
    EXPECT_EQ(sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr), SQLITE_OK) << sql;
    if (stmt != nullptr && sqlite3_step(stmt) == SQLITE_ROW) {
      // This memory belongs to the statement and ends with sqlite3_finalize, so the text is copied
      // into `out` before that call.
      const unsigned char* t = sqlite3_column_text(stmt, 0);
      if (t != nullptr) out = reinterpret_cast<const char*>(t);
    }
    sqlite3_finalize(stmt);
    return out;
  }
  // Lent for calls that need the handle, such as sqlite3_db_config; the object still closes it.
  sqlite3* get() { return db_; }

 private:
  sqlite3* db_ = nullptr;
};

// Gives each test a folder of its own and an empty log, with helpers that open the store expecting
// success or refusal.
class PreferenceStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen letters over the Xs in place, so the pattern has to be a writable
    // string, and afterwards it holds the real folder name.
    std::string pattern = (fs::temp_directory_path() / "quarrimo-prefs-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    Log::Clear();
  }
  void TearDown() override {
    std::error_code ec;
    // A test may take rights away from the folder, so the owner's are added back before it is
    // deleted. The error_code forms keep a failed cleanup from throwing.
    fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(dir_, ec);
  }

  // Only records a failure and then returns null, so a caller has to ASSERT on the pointer before
  // using it.
  std::unique_ptr<PreferenceStore> OpenOk(const std::string& path, PreferenceOptions options = {}) {
    std::string error;
    auto store = PreferenceStore::Open(path, &error, options);
    EXPECT_NE(store, nullptr) << error;
    return store;
  }
  // SQLite gives each ":memory:" connection a separate database, so stores made here share nothing
  // and leave no file.
  std::unique_ptr<PreferenceStore> Memory() { return OpenOk(":memory:"); }

  // Opening must fail with a message that names the file.
  std::string ExpectRefused(const fs::path& path) {
    // Returned so that the caller can go on to check the cause; this helper itself checks only
    // that no store came back and that the message has the path.
    std::string error;
    auto store = PreferenceStore::Open(path.string(), &error);
    EXPECT_EQ(store, nullptr);
    EXPECT_NE(error.find(path.string()), std::string::npos) << error;
    return error;
  }

  bool Exists(const fs::path& p) { return fs::exists(p); }
  // Appends to the name and does not add a path component: "prefs.db" with "-wal" is
  // "prefs.db-wal", as SQLite names its companions.
  fs::path Side(const fs::path& p, const char* suffix) { return p.string() + suffix; }
  // The write-ahead log, its shared index and the rollback journal. One left beside a refused file
  // would mean that the attempt had touched the folder.
  void ExpectNoSideFiles(const fs::path& p) {
    EXPECT_FALSE(Exists(Side(p, "-wal")));
    EXPECT_FALSE(Exists(Side(p, "-shm")));
    EXPECT_FALSE(Exists(Side(p, "-journal")));
  }

  fs::path dir_;
};

TEST_F(PreferenceStoreTest, IntegersRoundTripIncludingInt64Extremes) {
  auto store = Memory();
  ASSERT_NE(store, nullptr);
  const int64_t values[] = {0,
                            1,
                            -1,
                            42,
                            std::numeric_limits<int32_t>::max(),
                            std::numeric_limits<int32_t>::min(),
                            std::numeric_limits<int64_t>::max(),
                            std::numeric_limits<int64_t>::min()};
  // The key numbers follow the array, so the checks after the loop can name them: k3 is 42, k4 and
  // k5 are the int32 limits, k6 and k7 the int64 limits.
  int i = 0;
  for (int64_t v : values) {
    std::string key = "k" + std::to_string(i++);
    ASSERT_TRUE(store->SetInt(key, v));
    EXPECT_TRUE(store->HasKey(key));
    // The default 7 is not among the values, so a read that falls back to it cannot pass.
    EXPECT_EQ(store->GetInt64(key, 7), v);
  }
  EXPECT_EQ(store->GetInt("k3"), 42);
  EXPECT_EQ(store->GetInt("k4"), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(store->GetInt("k5"), std::numeric_limits<int32_t>::min());
  // An int64 that does not fit an int reads as the default, never as a truncated number.
  EXPECT_EQ(store->GetInt("k6", 9), 9);
  EXPECT_EQ(store->GetInt("k7", -9), -9);
  // Overwriting an integer with another integer.
  ASSERT_TRUE(store->SetInt("k3", 43));
  EXPECT_EQ(store->GetInt("k3"), 43);
}

TEST_F(PreferenceStoreTest, TextsRoundTripIncludingEmptyAndUnusual) {
  auto store = Memory();
  ASSERT_NE(store, nullptr);
  // The length is given because a string built from the bare literal would stop at the zero byte
  // and hold just "a".
  const std::string embeddedNul("a\0b", 3);
  const std::string big(200000, 'x');
  const std::string texts[] = {
      "",          "hello", "Gr\u00FC\u00DFe \U0001F30D",   "{\"day\":3,\"claimed\":true}",
      embeddedNul, big,     "'; DROP TABLE preferences; --"};
  int i = 0;
  for (const std::string& t : texts) {
    std::string key = "t" + std::to_string(i++);
    ASSERT_TRUE(store->SetString(key, t));
    EXPECT_TRUE(store->HasKey(key));
    // The default differs from all the texts, so a stored empty text is told apart from a key that
    // is absent.
    EXPECT_EQ(store->GetString(key, "default"), t);
  }
  // Keys are bound parameters, so SQL in a key is just a key.
  const std::string sqlKey = "x'); DELETE FROM preferences; --";
  ASSERT_TRUE(store->SetString(sqlKey, "v"));
  EXPECT_EQ(store->GetString(sqlKey), "v");
  // Still there, so the DELETE inside the key was stored as text and not run.
  EXPECT_EQ(store->GetString("t1"), "hello");
  // An empty key is a key like any other.
  ASSERT_TRUE(store->SetInt("", 5));
  EXPECT_EQ(store->GetInt(""), 5);
}

// A key holds one value of one kind. Writing the other kind replaces it, and reading by the wrong
// kind gives the caller's default.
TEST_F(PreferenceStoreTest, SettingOneKindReplacesTheOther) {
  auto store = Memory();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("coins", 100));
  ASSERT_TRUE(store->SetString("coins", "a hundred"));
  EXPECT_EQ(store->GetInt("coins", -1), -1);
  EXPECT_EQ(store->GetInt64("coins", -2), -2);
  EXPECT_EQ(store->GetString("coins"), "a hundred");

  ASSERT_TRUE(store->SetInt("coins", 7));
  EXPECT_EQ(store->GetString("coins", "none"), "none");
  EXPECT_EQ(store->GetInt("coins"), 7);

  auto all = store->All();
  // One row after three writes of "coins": the integer and the text do not live side by side.
  ASSERT_EQ(all.size(), 1u);
  EXPECT_FALSE(all[0].isText);
  EXPECT_EQ(all[0].integer, 7);
  EXPECT_TRUE(all[0].text.empty());

  // A text that looks like a number is still a text.
  ASSERT_TRUE(store->SetString("n", "12"));
  // Reading by kind does not convert: a conversion would return 12 here.
  EXPECT_EQ(store->GetInt("n", 0), 0);
  EXPECT_EQ(store->GetString("n"), "12");
}

TEST_F(PreferenceStoreTest, DefaultsForAbsentKeys) {
  auto store = Memory();
  ASSERT_NE(store, nullptr);
  // An absent key reads as the caller's default, or as 0 and an empty text when none is given, and
  // reading it does not create it: All is still empty at the end.
  EXPECT_FALSE(store->HasKey("missing"));
  EXPECT_EQ(store->GetInt("missing"), 0);
  EXPECT_EQ(store->GetInt("missing", 17), 17);
  EXPECT_EQ(store->GetInt64("missing", -5), -5);
  EXPECT_EQ(store->GetString("missing"), "");
  EXPECT_EQ(store->GetString("missing", "fallback"), "fallback");
  EXPECT_TRUE(store->All().empty());
  EXPECT_EQ(store->Path(), ":memory:");
}

TEST_F(PreferenceStoreTest, DeleteKey) {
  auto store = Memory();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("a", 1));
  ASSERT_TRUE(store->SetString("b", "two"));
  EXPECT_TRUE(store->DeleteKey("a"));
  EXPECT_FALSE(store->HasKey("a"));
  EXPECT_EQ(store->GetInt("a", 3), 3);
  // Removing one key must leave the others, here one of the other kind.
  EXPECT_TRUE(store->HasKey("b"));
  EXPECT_TRUE(store->DeleteKey("b"));
  EXPECT_EQ(store->GetString("b", "gone"), "gone");
  EXPECT_TRUE(store->DeleteKey("never-there"));  // deleting an absent key is not a failure
  EXPECT_TRUE(store->All().empty());
}

TEST_F(PreferenceStoreTest, AllIsOrderedByKey) {
  auto store = Memory();
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("b", 2));
  ASSERT_TRUE(store->SetString("a", "one"));
  ASSERT_TRUE(store->SetInt("c", 3));
  // The order is by byte value and not by alphabet: "B" (0x42) comes before "a" (0x61), and "a"
  // before the longer "aa". Expected positions are "", B, a, aa, b, c.
  ASSERT_TRUE(store->SetInt("B", 20));
  ASSERT_TRUE(store->SetString("aa", ""));
  ASSERT_TRUE(store->SetInt("", -1));
  auto all = store->All();
  std::vector<std::string> keys;
  for (const auto& v : all)
    keys.push_back(v.key);
  EXPECT_EQ(keys, (std::vector<std::string>{"", "B", "a", "aa", "b", "c"}));
  EXPECT_FALSE(all[0].isText);
  EXPECT_EQ(all[0].integer, -1);
  EXPECT_TRUE(all[2].isText);
  EXPECT_EQ(all[2].text, "one");
  EXPECT_TRUE(all[3].isText);
  EXPECT_EQ(all[3].text, "");
  EXPECT_EQ(all[4].integer, 2);
}

// Each block closes its store before the next one opens the file, so the values read later come
// from disk and not from a connection that is still alive.
TEST_F(PreferenceStoreTest, ReopeningAFileKeepsValues) {
  const fs::path path = dir_ / "profile.db";
  {
    auto store = OpenOk(path.string());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->Path(), path.string());
    ASSERT_TRUE(store->SetInt("coins", 250));
    ASSERT_TRUE(store->SetInt("big", std::numeric_limits<int64_t>::min()));
    ASSERT_TRUE(store->SetString("name", "Ada"));
    ASSERT_TRUE(store->SetString("empty", ""));
    ASSERT_TRUE(store->SetInt("gone", 1));
    ASSERT_TRUE(store->DeleteKey("gone"));
  }
  {
    auto store = OpenOk(path.string());
    ASSERT_NE(store, nullptr);
    EXPECT_EQ(store->GetInt("coins"), 250);
    EXPECT_EQ(store->GetInt64("big"), std::numeric_limits<int64_t>::min());
    EXPECT_EQ(store->GetString("name"), "Ada");
    EXPECT_TRUE(store->HasKey("empty"));
    EXPECT_EQ(store->GetString("empty", "x"), "");
    EXPECT_FALSE(store->HasKey("gone"));
    // Four keys remain: coins, big, name and empty. The deleted one does not come back on
    // reopening.
    EXPECT_EQ(store->All().size(), 4u);
    ASSERT_TRUE(store->SetInt("coins", 300));
  }
  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("coins"), 300);

  // Opened while the store still holds the file. The three settings below are kept in the file
  // itself, so a second connection sees them.
  RawDb raw(path);
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "wal");
  EXPECT_EQ(raw.Text("PRAGMA application_id"), std::to_string(PreferenceStore::kApplicationId));
  EXPECT_EQ(raw.Text("PRAGMA user_version"), std::to_string(PreferenceStore::kSchemaVersion));
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

TEST_F(PreferenceStoreTest, SynchronousNormalStoreWorksToo) {
  const fs::path path = dir_ / "normal.db";
  // SQLite's synchronous setting belongs to a connection and is not saved in the file, so the same
  // file can be reopened below with the default options.
  auto store = OpenOk(path.string(), PreferenceOptions{.syncFull = false});
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("a", 1));
  store.reset();
  store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("a"), 1);
}

TEST_F(PreferenceStoreTest, AnExistingEmptyFileIsTreatedAsNew) {
  const fs::path path = dir_ / "empty.db";
  // A file of zero bytes has no SQLite header, yet it is accepted and not refused as a foreign
  // file.
  WriteBytes(path, "");
  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetString("k", "v"));
  store.reset();
  // The store was closed first so that the main file is complete. The header text is 15
  // characters, followed by a zero byte that is left out here.
  EXPECT_EQ(ReadBytes(path).substr(0, 15), "SQLite format 3");
}

TEST_F(PreferenceStoreTest, AFileNamedLikeAUriIsAPlainFile) {
  // The working directory belongs to the whole process, so the destructor puts it back even when
  // an ASSERT leaves the test early; otherwise later tests would run inside a deleted folder.
  struct Cwd {
    fs::path old = fs::current_path();
    ~Cwd() { fs::current_path(old); }
  } restore;
  // The name has to begin with "file:" to look like a URI, so it is given relative to this folder
  // and not as a full path.
  fs::current_path(dir_);
  {
    auto store = OpenOk("file:prefs.db?mode=memory");
    ASSERT_NE(store, nullptr);
    ASSERT_TRUE(store->SetInt("k", 1));
  }
  // Read as a URI, "mode=memory" would have made a database with no file at all.
  EXPECT_TRUE(Exists(dir_ / "file:prefs.db?mode=memory"));
}

TEST_F(PreferenceStoreTest, RefusesAGarbageFileAndLeavesItByteIdentical) {
  const fs::path path = dir_ / "garbage.db";
  std::string garbage;
  // Repeatable bytes with no meaning: the first is 7 and the second 138, so the file does not
  // begin with the "S" of SQLite's header.
  for (int i = 0; i < 8192; ++i)
    garbage += static_cast<char>((i * 131 + 7) & 0xFF);
  WriteBytes(path, garbage);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("not an SQLite database"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), garbage);
  ExpectNoSideFiles(path);
}

TEST_F(PreferenceStoreTest, RefusesAShortFileAndAlmostAHeader) {
  const fs::path shortFile = dir_ / "short.db";
  // Six bytes, shorter than the 16 of the header text, so a check must not read past the end or
  // accept a matching beginning.
  WriteBytes(shortFile, "SQLite");
  ExpectRefused(shortFile);
  EXPECT_EQ(ReadBytes(shortFile), "SQLite");

  // The magic must be exact, including its terminating zero byte.
  const fs::path almost = dir_ / "almost.db";
  // 16 characters and 4080 zeros make 4096 bytes, a full page, so size is no reason to refuse it;
  // only the "!" in place of the zero byte is wrong.
  std::string bytes = "SQLite format 3!" + std::string(4080, '\0');
  WriteBytes(almost, bytes);
  ExpectRefused(almost);
  EXPECT_EQ(ReadBytes(almost), bytes);
  ExpectNoSideFiles(almost);
}

TEST_F(PreferenceStoreTest, RefusesAForeignApplicationIdAndLeavesTheFileAlone) {
  const fs::path path = dir_ / "foreign.db";
  {
    RawDb raw(path);
    raw.Exec("PRAGMA application_id = 305419896");  // 0x12345678
    // The table has the store's name and a familiar key, so the application id is the only thing
    // that gives the file away.
    raw.Exec("CREATE TABLE preferences (key TEXT PRIMARY KEY, value)");
    raw.Exec("INSERT INTO preferences VALUES ('coins', 5)");
  }
  const std::string before = ReadBytes(path);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("another program"), std::string::npos) << error;
  EXPECT_NE(error.find("0x12345678"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), before);
  ExpectNoSideFiles(path);
  // Opened after the byte comparison, so this connection cannot be the cause of a difference.
  RawDb raw(path);
  EXPECT_EQ(raw.Text("PRAGMA journal_mode"), "delete");  // no WAL was set on it
}

TEST_F(PreferenceStoreTest, RefusesAForeignApplicationIdThatIsOnlyInTheWal) {
  // The id is committed to the WAL but not yet checkpointed into the main file, so only SQLite's
  // own view (not the raw header) shows it; refusing must not checkpoint it either.
  const fs::path path = dir_ / "foreign-wal.db";
  {
    RawDb raw(path);
    // The order builds the case: the table is made and moved into the main file by the checkpoint,
    // then the id is written, which leaves it in the emptied log alone.
    raw.Exec("PRAGMA journal_mode = WAL");
    raw.Exec("CREATE TABLE t (x)");
    raw.Exec("PRAGMA wal_checkpoint(TRUNCATE)");
    raw.Exec("PRAGMA application_id = 305419896");
    // Without this, closing the last connection would copy the id into the main file and delete
    // the log, and the case would be gone.
    sqlite3_db_config(raw.get(), SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  }
  ASSERT_TRUE(Exists(Side(path, "-wal")));
  const std::string main = ReadBytes(path);
  const std::string wal = ReadBytes(Side(path, "-wal"));
  // SQLite keeps the application id in four bytes at offset 68 of the main file. Zeros there prove
  // that the setup worked.
  ASSERT_EQ(main.substr(68, 4), std::string(4, '\0'));  // the raw header does not show the id
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("another program"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), main);
  // The log is compared as well, since opening and closing a database in the usual way would fold
  // it into the main file.
  EXPECT_EQ(ReadBytes(Side(path, "-wal")), wal);
}

TEST_F(PreferenceStoreTest, RefusesAForeignDatabaseWithoutApplicationId) {
  const fs::path path = dir_ / "other.db";
  {
    RawDb raw(path);
    // No application id is set, so it stays 0, and the table shows that the file already belongs
    // to something else.
    raw.Exec("CREATE TABLE accounts (id INTEGER PRIMARY KEY, name TEXT)");
    raw.Exec("INSERT INTO accounts (name) VALUES ('x')");
  }
  const std::string before = ReadBytes(path);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("no Quarrimo application id"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), before);
  ExpectNoSideFiles(path);
}

TEST_F(PreferenceStoreTest, AcceptsAnEmptySqliteDatabaseAndMarksIt) {
  const fs::path path = dir_ / "blank.db";
  {
    RawDb raw(path);
    // No table is made. An id of 0 with an empty schema is taken over as a new store, unlike the
    // test above, where an id of 0 comes with a table.
    raw.Exec("VACUUM");
  }
  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("k", 1));
  store.reset();
  RawDb raw(path);
  EXPECT_EQ(raw.Text("PRAGMA application_id"), std::to_string(PreferenceStore::kApplicationId));
}

TEST_F(PreferenceStoreTest, RefusesADatabaseThatFailsTheQuickCheck) {
  const fs::path path = dir_ / "damaged.db";
  {
    auto store = OpenOk(path.string());
    ASSERT_NE(store, nullptr);
    // Enough rows to fill well over ten pages, so that there is a page to damage away from the
    // start of the file.
    for (int i = 0; i < 2000; ++i) {
      ASSERT_TRUE(store->SetString("key" + std::to_string(i), std::string(60, 'a' + i % 26)));
    }
  }  // closing the last connection checkpoints everything into the main file
  std::string bytes = ReadBytes(path);
  ASSERT_GT(bytes.size(), 10u * 4096u);
  // Overwrites bytes 20480 to 24575, the sixth page of 4096. The first page, with the header and
  // the id, stays intact, so the file still looks like a store and the damage has to be found by
  // checking its content.
  for (size_t i = 0; i < 4096; ++i)
    bytes[5 * 4096 + i] = static_cast<char>(0xA5);
  WriteBytes(path, bytes);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("quick check"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), bytes);
}

TEST_F(PreferenceStoreTest, RefusesAStoreFromANewerSchema) {
  const fs::path path = dir_ / "newer.db";
  {
    auto store = OpenOk(path.string());
    ASSERT_NE(store, nullptr);
  }
  {
    RawDb raw(path);
    // A higher number than the store writes. The file is otherwise a proper store, so the version
    // is the only reason to refuse it.
    raw.Exec("PRAGMA user_version = 99");
  }
  // Read after both connections are closed, when nothing is left to be moved from the log into the
  // file.
  const std::string before = ReadBytes(path);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("newer version"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(PreferenceStoreTest, RefusesADirectory) {
  const fs::path path = dir_ / "a-folder";
  fs::create_directory(path);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
  // Nothing may be created inside the folder either, nor, as checked next, beside it.
  EXPECT_TRUE(fs::is_empty(path));
  ExpectNoSideFiles(path);
}

// The store is written in place, so a link at its name would carry every write elsewhere.
TEST_F(PreferenceStoreTest, RefusesALinkAndWritesNothingThroughIt) {
  const fs::path elsewhere = dir_ / "elsewhere.sqlite";
  {
    auto store = PreferenceStore::Open(elsewhere.string(), nullptr);
    ASSERT_NE(store, nullptr);
    // A real store is the target, so if the link were followed the open would succeed; the refusal
    // can come only from the link itself.
    ASSERT_TRUE(store->SetInt("gold", 5));
  }
  const std::string before = ReadBytes(elsewhere);
  const fs::path path = dir_ / "prefs.sqlite";
  fs::create_symlink(elsewhere, path);
  std::string error = ExpectRefused(path);
  EXPECT_NE(error.find("link"), std::string::npos) << error;
  EXPECT_EQ(ReadBytes(elsewhere), before);
  // The link is left as it was, not replaced by a new file.
  EXPECT_TRUE(fs::is_symlink(path));
}

TEST_F(PreferenceStoreTest, RefusesAPathThatCannotBeCreated) {
  const fs::path missing = dir_ / "no-such-folder" / "prefs.db";
  std::string error = ExpectRefused(missing);
  EXPECT_NE(error.find("does not exist"), std::string::npos) << error;
  // The missing parent folder is reported and not created.
  EXPECT_FALSE(Exists(dir_ / "no-such-folder"));

  const fs::path file = dir_ / "plain-file";
  WriteBytes(file, "x");
  // Here the parent exists but is a regular file, which must be refused without harm to its
  // content.
  ExpectRefused(file / "prefs.db");
  EXPECT_EQ(ReadBytes(file), "x");

  std::string error2;
  EXPECT_EQ(PreferenceStore::Open("", &error2), nullptr);
  EXPECT_FALSE(error2.empty());
}

// Runs `body` in a child process without root's rights (as "nobody" when the test runs as
// root) and returns what it wrote to the pipe, or a line saying why the child failed.
std::string AsUnprivilegedChild(const std::function<std::string()>& body) {
  // The child reports through this pipe, because memory changed after a fork is not seen by the
  // parent. A process that gives up root with setuid cannot take it back, so the test process must
  // not do it itself.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "(no pipe)";
  const pid_t pid = ::fork();
  if (pid < 0) return "(no fork)";
  if (pid == 0) {
    ::close(pipeFds[0]);
    if (::geteuid() == 0) {
      // Where there is no such user, 65534 is used, the number commonly given to it.
      const passwd* nobody = ::getpwnam("nobody");
      const uid_t uid = nobody ? nobody->pw_uid : 65534;
      const gid_t gid = nobody ? nobody->pw_gid : 65534;
      // The user id is changed last: once it is no longer root, the process has no right to change
      // its groups. Any failure ends the child, as the body would otherwise run with rights it
      // must not have.
      if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(3);
    }
    if (::geteuid() == 0) ::_exit(4);
    const std::string text = body();
    // The child leaves by _exit in each branch, so it does not go back into GoogleTest or run the
    // fixture's TearDown, which would delete the folder under the parent.
    const ssize_t n = ::write(pipeFds[1], text.data(), text.size());
    ::_exit(n == static_cast<ssize_t>(text.size()) ? 0 : 5);
  }
  ::close(pipeFds[1]);
  std::string text;
  char buf[256];
  // Ends when the child's end of the pipe is closed, which works because the parent closed its own
  // copy above. Reading comes before waitpid, so a child with a long text cannot block on a full
  // pipe.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
    text.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  // The text holds the raw wait status, in which an exit code sits in the upper byte on Linux:
  // exit code 3 shows as 768.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return "(the child failed with status " + std::to_string(status) + ")";
  return text;
}

TEST_F(PreferenceStoreTest, RefusesAFolderThatCannotBeWritten) {
  // Root may write any folder, so the attempt is made by an unprivileged child.
  const fs::path folder = dir_ / "locked";
  fs::create_directory(folder);
  // mkdtemp makes the folder for its owner alone. The child runs as another user and needs to pass
  // through it to reach "locked", or it would fail for the wrong reason.
  fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  // Read and enter for everybody, write for nobody, so the only thing missing is the right to
  // create the file.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                              fs::perms::group_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  const fs::path path = folder / "prefs.db";
  const std::string error = AsUnprivilegedChild([&] {
    std::string why;
    auto store = PreferenceStore::Open(path.string(), &why);
    // If the open succeeds, this text lacks the path and both checks below fail with it in their
    // message.
    return store ? std::string("(opened)") : why;
  });
  EXPECT_NE(error.find(path.string()), std::string::npos) << error;
  EXPECT_NE(error.find("cannot be written"), std::string::npos) << error;
  // The owner's rights are given back so that the folder can be looked into and later removed.
  fs::permissions(folder, fs::perms::owner_all);
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(PreferenceStoreTest, TheConnectionRunsWalWithSynchronousFullAndABusyTimeout) {
  auto store = OpenOk((dir_ / "durable.db").string());
  ASSERT_NE(store, nullptr);
  // Read from the open store and not from the file, since SQLite keeps synchronous and the busy
  // timeout per connection.
  const PreferenceDurability d = store->Durability();
  EXPECT_EQ(d.journalMode, "wal");
  EXPECT_EQ(d.synchronous, 2) << "FULL: a committed value survives a power failure";
  EXPECT_EQ(d.busyTimeoutMs, PreferenceStore::kBusyTimeoutMs);
  EXPECT_GE(PreferenceStore::kBusyTimeoutMs, 100) << "room for another connection's short lock";
}

TEST_F(PreferenceStoreTest, AWriteWaitsOutAShortLockOfAnotherConnectionAndSucceeds) {
  const fs::path path = dir_ / "shared.db";
  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("coins", 1));
  // Another connection takes the write lock and lets it go 50 ms later. Should the scheduler
  // hold this thread up past the release, the write would prove nothing: try again.
  bool waited = false;
  for (int attempt = 0; attempt < 5 && !waited; ++attempt) {
    // Shared by both threads without a mutex, so they have to be atomic. They are made anew for
    // each attempt.
    std::atomic<bool> locked{false}, released{false};
    std::thread other([&] {
      RawDb db(path);
      // IMMEDIATE takes the write lock at once; a plain BEGIN would wait until the first write.
      db.Exec("BEGIN IMMEDIATE");
      db.Exec("INSERT OR REPLACE INTO preferences (key, value) VALUES ('other', " +
              std::to_string(attempt) + ")");
      // Set only after the insert has run, so this thread does not start its write before the lock
      // is held.
      locked = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      // Set before the COMMIT, so a reader that still sees false knows that the lock had not yet
      // been let go. Set after it, there would be a moment with the lock free and the flag still
      // false.
      released = true;
      db.Exec("COMMIT");
    });
    while (!locked)
      std::this_thread::yield();
    // Sampled before the write. True means that the lock was held at this point, so the attempt
    // counts; otherwise the loop goes round again with new values.
    const bool stillLocked = !released;
    const bool ok = store->SetInt("coins", 10 + attempt);
    waited = stillLocked;
    // Joined before the ASSERT, because leaving the block with a thread still joinable would end
    // the whole program.
    other.join();
    ASSERT_TRUE(ok) << "the write gave up while the other connection held the lock";
    EXPECT_EQ(store->GetInt("coins"), 10 + attempt);
    // The other connection's row is there too, so the store's write came after that commit and did
    // not displace it.
    EXPECT_EQ(store->GetInt("other"), attempt);
  }
  EXPECT_TRUE(waited) << "the lock was never still held when the write began";
}

TEST_F(PreferenceStoreTest, OpenFailureWithoutErrorOutIsLogged) {
  // The echo is switched off only around the expected failure and back on at once, as the setting
  // is shared by all tests. The line is still kept in the log, where it is looked for below.
  Log::SetEcho(false);
  EXPECT_EQ(PreferenceStore::Open((dir_ / "x" / "y.db").string(), nullptr), nullptr);
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains((dir_ / "x" / "y.db").string()));
}

TEST_F(PreferenceStoreTest, AFailedWriteReturnsFalseAndLogsButNeverThrows) {
  const fs::path path = dir_ / "busy.db";
  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  ASSERT_TRUE(store->SetInt("coins", 1));

  RawDb other(path);
  other.Exec("BEGIN IMMEDIATE");  // holds the write lock past the store's busy timeout
  Log::SetEcho(false);
  // The lock outlasts each of the three attempts, so each runs into the busy timeout in turn. All
  // of them must report the failure as a result.
  EXPECT_FALSE(store->SetInt("coins", 2));
  EXPECT_FALSE(store->SetString("name", "x"));
  EXPECT_FALSE(store->DeleteKey("coins"));
  Log::SetEcho(true);
  EXPECT_TRUE(Log::Contains(path.string()));
  // The line names the key as well as the file, so a lost write can be traced.
  EXPECT_TRUE(Log::Contains("coins"));
  EXPECT_EQ(store->GetInt("coins"), 1);  // readers are not blocked in WAL mode
  other.Exec("ROLLBACK");

  // The store works again once the lock is gone, and the failed write of "name" is not made up for
  // later.
  EXPECT_TRUE(store->SetInt("coins", 3));
  EXPECT_EQ(store->GetInt("coins"), 3);
  EXPECT_FALSE(store->HasKey("name"));
}

// Reads one byte from fd; false when the writer went away first.
bool ReadByte(int fd, char* out) {
  for (;;) {
    // A read interrupted by a signal is tried again. A result of 0 means that all write ends are
    // closed, that is, the child has ended; other errors count as a failure too.
    ssize_t n = ::read(fd, out, 1);
    if (n == 1) return true;
    if (n < 0 && errno == EINTR) continue;
    return false;
  }
}

// A child process that writes to the store at `path` until the parent kills it: it opens the
// store (exit status 2 if it cannot) and runs `write` with the write end of a pipe to the parent,
// which reads the other end. `write` never returns; it exits if something fails.
struct Writer {
  // Filled in by StartWriter after the fork has worked and handed to KillWriter, which reaps the
  // process and closes the pipe.
  pid_t pid = -1;
  int fd = -1;  // the parent's read end
};

// Gives its result through `out` because the ASSERT macros need a function returning void. They
// leave only this helper, so callers wrap it in ASSERT_NO_FATAL_FAILURE to stop as well.
void StartWriter(const fs::path& path, const std::function<void(PreferenceStore&, int)>& write,
                 Writer* out) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::close(pipeFds[0]);
    Log::SetEcho(false);
    std::string error;
    // Opened in the child, after the fork: SQLite does not allow a connection to be carried over
    // into a forked process.
    auto store = PreferenceStore::Open(path.string(), &error);
    if (!store) ::_exit(2);
    write(*store, pipeFds[1]);
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  *out = {pid, pipeFds[0]};
}

// SIGKILLs the writer and reaps it into *status.
void KillWriter(const Writer& writer, int* status) {
  ::kill(writer.pid, SIGKILL);
  // Waiting makes sure that the process is gone, and with it its file locks, before the test opens
  // the same store.
  ASSERT_EQ(::waitpid(writer.pid, status, 0), writer.pid);
  ::close(writer.fd);
}

TEST_F(PreferenceStoreTest, AValueCommittedBeforeSigkillSurvives) {
  const fs::path path = dir_ / "killed.db";
  Writer writer;
  ASSERT_NO_FATAL_FAILURE(StartWriter(
      path,
      [](PreferenceStore& store, int fd) {
        // The byte below is sent only after both writes have returned true, so once the parent has
        // read it, both values must be on record.
        if (!store.SetInt("coins", 1234) || !store.SetString("name", "survivor")) ::_exit(2);
        char done = 'y';
        if (::write(fd, &done, 1) != 1) ::_exit(3);
        for (;;)
          ::pause();  // never closes the store: the kill comes first
      },
      &writer));
  char got = 0;
  bool told = ReadByte(writer.fd, &got);
  int status = 0;
  ASSERT_NO_FATAL_FAILURE(KillWriter(writer, &status));
  // Checked after the kill, so the child is reaped even when it never reported, and its status can
  // be shown.
  ASSERT_TRUE(told) << "child exited with " << status;
  // The child must have died from the signal. An exit of its own would mean that a write failed or
  // that the store was closed in good order.
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  // The committed writes are still only in the WAL: the kill is what reopening has to survive.
  EXPECT_TRUE(Exists(Side(path, "-wal")));

  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(store->GetInt("coins"), 1234);
  EXPECT_EQ(store->GetString("name"), "survivor");
  RawDb raw(path);
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

TEST_F(PreferenceStoreTest, SigkillInTheMiddleOfAStreamOfWritesLosesNothingCommitted) {
  const fs::path path = dir_ / "stream.db";
  Writer writer;
  ASSERT_NO_FATAL_FAILURE(StartWriter(
      path,
      [](PreferenceStore& store, int fd) {
        // The number goes to the parent after both writes, so having read 150 means that counter
        // and text for 150 were committed.
        for (int32_t i = 1;; ++i) {
          if (!store.SetInt("counter", i) || !store.SetString("last", std::to_string(i))) {
            ::_exit(3);
          }
          if (::write(fd, &i, sizeof i) != sizeof i) ::_exit(4);
        }
      },
      &writer));
  int32_t lastReported = 0;
  while (lastReported < 150) {
    int32_t v = 0;
    // The number is four bytes, and writes that small go into a pipe in one piece, so a read
    // returns a whole number. A short read means that the child has gone.
    if (::read(writer.fd, &v, sizeof v) != sizeof v) break;
    lastReported = v;
  }
  int status = 0;
  // While the child is busy writing the next values.
  ASSERT_NO_FATAL_FAILURE(KillWriter(writer, &status));
  ASSERT_TRUE(WIFSIGNALED(status)) << "child exited with " << status;
  ASSERT_GE(lastReported, 150);

  auto store = OpenOk(path.string());
  ASSERT_NE(store, nullptr);
  int64_t counter = store->GetInt64("counter");
  // May be higher than the last number read, as the child goes on writing until the signal reaches
  // it. A lower value would be a lost commit.
  EXPECT_GE(counter, lastReported);
  // Each write is its own transaction: the text is the counter's value or the one before it.
  std::string last = store->GetString("last");
  // Example: a kill between the two writes of round 200 leaves the counter at 200 and the text at
  // "199".
  EXPECT_TRUE(last == std::to_string(counter) || last == std::to_string(counter - 1)) << last;
  RawDb raw(path);
  EXPECT_EQ(raw.Text("PRAGMA integrity_check"), "ok");
}

// Keys committed together: all of them hold, or (when one write fails) none of them, and the
// store is as it was; later writes of a key in a batch win.
TEST_F(PreferenceStoreTest, ABatchCommitsAllOfItsWritesOrNone) {
  const fs::path path = dir_ / "batch.db";
  auto store = OpenOk(path.string());
  ASSERT_TRUE(store->SetInt("gold", 100));
  ASSERT_TRUE(store->SetString("mark", "open"));

  PreferenceBatch batch;
  // Two writes that can succeed come before the one that is made to fail, so a batch that was not
  // undone would leave 300 or a "gem" behind.
  batch.SetInt("gold", 300);
  batch.SetInt("gem", 5);
  batch.SetString("mark", "claimed");
  {
    RawDb raw(path);
    // Stands in for a full disk. "mark" already exists, so writing it is an update and sets off
    // the trigger, while "gold" and "gem" pass.
    raw.Exec(
        "CREATE TRIGGER full BEFORE UPDATE ON preferences WHEN NEW.key = 'mark' "
        "BEGIN SELECT RAISE(ABORT, 'database or disk is full'); END");
  }
  EXPECT_FALSE(store->Commit(batch));
  EXPECT_EQ(store->GetInt("gold"), 100);
  EXPECT_FALSE(store->HasKey("gem"));
  EXPECT_EQ(store->GetString("mark"), "open");
  EXPECT_TRUE(Log::Contains("disk is full"));
  {
    RawDb raw(path);
    raw.Exec("DROP TRIGGER full");
  }
  EXPECT_TRUE(store->SetInt("other", 1)) << "no transaction was left open";
  // The batch is still usable after the failed commit. The delete follows the set of the same key,
  // and the later one wins, so "gem" must be absent.
  batch.DeleteKey("gem");
  EXPECT_TRUE(store->Commit(batch));
  store.reset();
  store = OpenOk(path.string());
  EXPECT_EQ(store->GetInt("gold"), 300);
  EXPECT_FALSE(store->HasKey("gem"));
  EXPECT_EQ(store->GetString("mark"), "claimed");
  // A batch with nothing in it counts as a success.
  EXPECT_TRUE(store->Commit(PreferenceBatch{}));
}

// A file with our application id whose preferences table is not the store's is refused before
// anything is written to it: its journal mode is not switched either.
TEST_F(PreferenceStoreTest, RefusesOurIdOverAForeignTableAndLeavesTheFileAlone) {
  // First a table with the right name and the wrong columns, then one with the expected columns
  // but a second table beside it, which must not pass either.
  for (const char* table : {"CREATE TABLE preferences (a, b)",
                            "CREATE TABLE preferences (key TEXT PRIMARY KEY, value); "
                            "CREATE TABLE extra (x)"}) {
    const fs::path path = dir_ / "ours.db";
    // Both cases use one file name, so the file of the round before has to go.
    fs::remove(path);
    {
      RawDb raw(path);
      // With the right id set, the check on the id passes and the refusal has to come from looking
      // at the tables.
      raw.Exec("PRAGMA application_id = " + std::to_string(PreferenceStore::kApplicationId));
      raw.Exec(table);
    }
    const std::string before = ReadBytes(path);
    std::string error = ExpectRefused(path);
    EXPECT_NE(error.find("preferences table"), std::string::npos) << error;
    EXPECT_EQ(ReadBytes(path), before) << table;
    ExpectNoSideFiles(path);
  }
}

// Makes this process end (as a kill would) right after its Nth write system call in SQLite.
class CutAfterWrites {
 public:
  // Replaces SQLite's write calls for the whole process, so it is called in a forked child; the
  // parent's SQLite keeps its own calls. It has to run before the store is opened, or the first
  // writes would not be counted.
  static void Arm(int writes) {
    left_ = writes;
    sqlite3_vfs* vfs = sqlite3_vfs_find(nullptr);
    // The original calls are fetched before any is replaced, since the wrappers pass the work on
    // to them. A null means that SQLite has no such call here, and then it is left alone.
    pwrite_ = reinterpret_cast<PWrite>(vfs->xGetSystemCall(vfs, "pwrite"));
    pwrite64_ = reinterpret_cast<PWrite>(vfs->xGetSystemCall(vfs, "pwrite64"));
    write_ = reinterpret_cast<Write>(vfs->xGetSystemCall(vfs, "write"));
    if (pwrite_) vfs->xSetSystemCall(vfs, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&P));
    if (pwrite64_) {
      vfs->xSetSystemCall(vfs, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&P64));
    }
    if (write_) vfs->xSetSystemCall(vfs, "write", reinterpret_cast<sqlite3_syscall_ptr>(&W));
  }

 private:
  using PWrite = ssize_t (*)(int, const void*, size_t, off_t);
  using Write = ssize_t (*)(int, const void*, size_t);
  // Counts after the real call has returned, so the Nth write does reach the file and the process
  // ends before the next step. With Arm(1) it ends right after the first write.
  static ssize_t After(ssize_t n) {
    // _exit runs no destructors, so the store is not closed and nothing is tidied up, as with a
    // kill.
    if (--left_ == 0) ::_exit(0);
    return n;
  }
  static ssize_t P(int fd, const void* b, size_t n, off_t at) {
    return After(pwrite_(fd, b, n, at));
  }
  static ssize_t P64(int fd, const void* b, size_t n, off_t at) {
    return After(pwrite64_(fd, b, n, at));
  }
  static ssize_t W(int fd, const void* b, size_t n) { return After(write_(fd, b, n)); }
  // Static, because SQLite takes plain function pointers, which cannot carry an object along.
  static inline int left_ = 0;
  static inline PWrite pwrite_ = nullptr, pwrite64_ = nullptr;
  static inline Write write_ = nullptr;
};

// The first start killed while it makes the store, after any one of its writes: the next start
// (which first clears what dead writers left) opens it, empty. Made in place, a kill left a
// rollback journal beside it that kept every later start from opening it.
TEST_F(PreferenceStoreTest, AStoreKilledWhileItIsMadeOpensAtTheNextStart) {
  const fs::path path = dir_ / "prefs.sqlite";
  // Each round lets the child get one write further: cut 1 stops it after the first write, cut 2
  // after the second, until the cut lies beyond the last write and the child finishes.
  for (int cut = 1;; ++cut) {
    ASSERT_LT(cut, 500) << "making the store never finished";
    SCOPED_TRACE("cut after write " + std::to_string(cut));
    // Emptied each time, so that each child makes the store from nothing.
    for (const auto& e : fs::directory_iterator(dir_))
      fs::remove_all(e.path());
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child's exit code tells how far it came: 0 from the cut, 3 when the store was opened
      // whole, 4 when opening failed.
      CutAfterWrites::Arm(cut);
      auto store = PreferenceStore::Open(path.string(), nullptr);
      ::_exit(store ? 3 : 4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    // Works only after the waitpid above: temporaries carry their writer's process id, and those
    // of a process that still exists are kept.
    RemoveStaleTemporaries(dir_);
    std::string error;
    auto store = PreferenceStore::Open(path.string(), &error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_TRUE(store->All().empty());
    EXPECT_TRUE(store->SetInt("gold", 5));
    // Closed before the folder is listed, so that SQLite has removed its log and index files and
    // only real leftovers would show.
    store.reset();
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_))
      left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{"prefs.sqlite"}) << "nothing else is left beside it";
    if (WEXITSTATUS(status) == 3) break;  // the child made it whole: every write was cut once
  }
}

}  // namespace
}  // namespace engine
