// ctest-labels: unit lua
// The script corpus: every differential script stays inside the shared subset (lint), prints the
// same under the reference interpreter and under vmlua, and every golden script prints its
// expected output under vmlua.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/script/lua/lfauxlib.h"
#include "core/script/lua/lflualib.h"
#include "core/script/lua/lfstate.h"
#include "corpus_lint.h"

namespace fs = std::filesystem;

namespace {

// Lua scripts on disk serve as test data here: scripts lists a folder, and each file found is
// linted, run, or both. A run takes one of two paths, a child process through runProgram or the
// current process through runStressed, and both hand back a status with the captured output and
// error text. Corpus scripts have no stored result, so the reference interpreter supplies the
// expected text and normalise removes object addresses from both sides first. Golden scripts are
// compared byte for byte with the files stored beside them.
const fs::path kTestDir = LF_LUA_TEST_DIR;
const std::string kReference = "/usr/bin/lua5.1";

// A file that cannot be opened gives an empty string, not an error, so a caller that must tell a
// missing file from an empty one has to check fs::exists itself.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Directory iteration has no defined order, so the sort keeps runs and failure reports in the same
// sequence everywhere. Subfolders are not entered.
std::vector<fs::path> scripts(const fs::path& dir) {
  std::vector<fs::path> out;
  for (const auto& e : fs::directory_iterator(dir))
    if (e.path().extension() == ".lua") out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

// Matches by substring, so a test can name just the distinctive part of a finding and ignore
// whatever text surrounds it.
bool hasFinding(const std::vector<std::string>& findings, const std::string& text) {
  for (const std::string& f : findings)
    if (f.find(text) != std::string::npos) return true;
  return false;
}

// An empty list becomes an empty string, so comparing with "" asserts that there are no findings,
// and a failure prints them all at once.
std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& l : lines) out += l + "\n";
  return out;
}

TEST(CorpusLint, EveryCorpusScriptStaysInTheSharedSubset) {
  auto files = scripts(kTestDir / "corpus");
  // Without a minimum, an empty folder would let the loop below pass with nothing checked. The
  // line total at the end guards in the same way against scripts that have shrunk to almost
  // nothing.
  ASSERT_GE(files.size(), 5u);
  size_t lines = 0;
  for (const fs::path& f : files) {
    std::string src = readFile(f);
    lines += static_cast<size_t>(std::count(src.begin(), src.end(), '\n'));
    EXPECT_EQ(joined(corpus_lint::lint(src)), "") << f.filename();
  }
  EXPECT_GE(lines, 300u);
}

TEST(CorpusLint, RejectsWhatTheInterpretersDoNotShare) {
  struct Case {
    const char* src;
    const char* finding;
  };
  const Case cases[] = {
      {"print(#t)", "operator #"},
      {"print(7 % 2)", "operator %"},
      {"print(2 ^ 3)", "operator ^"},
      {"local function f(...) return ... end", "operator ..."},
      {"print(a & b, a | b, a << 1, a >> 1)", "operator &"},
      {"function f() print(arg) end", "name arg"},
      {"for w in string.gfind(s, 'x') do end", "name gfind"},
      {"print(table.getn(t))", "name getn"},
      {"print(math.mod(5, 3))", "name mod"},
      {"table.foreach(t, print)", "name foreach"},
      {"print(select(2, 1, 2))", "name select"},
      {"print(_VERSION)", "name _VERSION"},
      {"while true do continue end", "name continue"},
      {"while true do break 2 end", "break N"},
      {"print(0x10)", "hexadecimal literal"},
      {"print('\\x41')", "\\x escape"},
      {"print(L\"wide\")", "wide string literal"},
      {"s = [[a [[b]] c]]", "nested long bracket"},
      {"s = [==[a]==]", "long bracket with level"},
      {"for k, v in pairs(t) do print(k) end", "pairs without an order-free marker"},
      {"print(next(t))", "next without an order-free marker"},
      {"for k, v in t do print(k) end", "for over a bare table"},
      {"for i = 1, 3 do f[i] = function() return i end end", "closure captures loop variable i"},
      {"for _, v in ipairs(t) do g = function() print(v) end end", "closure captures loop variable v"},
      {"for i = 1, 3 do\n  i = i + 1\nend", "assignment to loop variable i"},
      {"repeat local done = true until done", "until reads the loop body's local done"},
      {"print(unpack({1, nil, 3}))", "unpack of a table with a nil element"},
      {"print(unpack({1, 2, n = 1}))", "unpack of a table with a field n"},
      {"print(1 / 0, 0/0)", "division by zero"},
  };
  // Extra findings on a snippet do not fail the case; it is enough that the listed one is among
  // them.
  for (const Case& c : cases) EXPECT_TRUE(hasFinding(corpus_lint::lint(c.src), c.finding)) << c.src;

  // The same constructs in strings and comments, shadowed names and ordinary code pass.
  const char* const clean[] = {
      "print('# % ^ ... 0x10 arg') -- # % ^ continue",
      "--[[ arg select # ]] print(1)",
      "for k, v in pairs(t) do n = n + 1 end -- lint: order-free",
      "for i = 1, 3 do local f = function(i) return i end end",
      "for i = 1, 3 do local i = 5; g = function() return i end end",
      "for i = 1, 3 do t = {i = 1}; x = i; y = t.i end",
      "local done = false repeat done = true until done",
      "s = [[one\ntwo]] print(s .. 'x')",
      "print(unpack({1, {nil}, 3}), unpack(t), 1 / 0.5, 1 / 05)",
  };
  // Here the whole result must be empty, so a false alarm from any rule fails the snippet, not
  // just from the rule it was written for.
  for (const char* src : clean) EXPECT_EQ(joined(corpus_lint::lint(src)), "") << src;
}

struct RunResult {
  int status = -1;  // exit code, or -1 when the program did not exit normally
  std::string out;
  std::string err;
};

// Runs argv in dir with stdout and stderr captured through files; a run is cut after 30 s.
RunResult runProgram(const std::vector<std::string>& argv, const fs::path& dir) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // files. Calls within one process reuse the name, which works because each call waits for its
  // child and removes the folder before returning.
  fs::path tmp = fs::temp_directory_path() / ("lf_corpus_" + std::to_string(getpid()));
  fs::create_directories(tmp);
  fs::path outFile = tmp / "out", errFile = tmp / "err";
  pid_t pid = fork();
  if (pid == 0) {
    // From here to execv the child must leave through _exit: a plain return or exit would carry on
    // as a second copy of the test program or flush output buffers inherited from the parent.
    if (chdir(dir.c_str()) != 0) _exit(126);
    int out = open(outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    int err = open(errFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0 || err < 0) _exit(126);
    dup2(out, 1);
    dup2(err, 2);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    // A pending alarm survives execv, so it also limits the new program. SIGALRM then kills it,
    // WIFEXITED is false and the status stays -1.
    alarm(30);
    execv(args[0], args.data());
    // Reached only if execv fails, so a program that cannot be started shows up as exit code 127.
    _exit(127);
  }
  RunResult r;
  int wstatus = 0;
  if (pid > 0 && waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) r.status = WEXITSTATUS(wstatus);
  r.out = readFile(outFile);
  r.err = readFile(errFile);
  fs::remove_all(tmp);
  return r;
}

// Object addresses differ between runs and interpreters: "table: 0x55..." becomes "table: ADDR".
std::string normalise(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    // For "table: 0x55ab" the match is at 5, the word scan goes back to 0 and the digits end at
    // 13. The copy takes "table: " and adds ADDR, and scanning resumes at 13.
    size_t at = text.find(": 0x", i);
    if (at == std::string::npos) break;
    size_t word = at;
    while (word > i && text[word - 1] >= 'a' && text[word - 1] <= 'z') word--;
    std::string type = text.substr(word, at - word);
    size_t end = text.find_first_not_of("0123456789abcdefABCDEF", at + 4);
    if (end == std::string::npos) end = text.size();
    // Other text of this shape, such as "n: 0x10", must stay as printed. In that case "0x" is
    // copied back and the scan continues right after it, so the digits follow unchanged.
    bool isAddress = (type == "table" || type == "function" || type == "thread" || type == "userdata") && end > at + 4;
    out.append(text, i, at + 2 - i);
    out += isAddress ? "ADDR" : "0x";
    i = isAddress ? end : at + 4;
  }
  out.append(text, i, std::string::npos);
  return out;
}

// A script file run in this process, as vmlua runs it, with a collection at every safe point.
struct InProcessRun {
  int status = 0;
  std::string out;
  std::string err;  // what vmlua would write to the standard error stream
};

// The working directory belongs to the whole process, so it is switched to the script's folder and
// restored at the end. The path must be absolute, since the file is read after the switch.
InProcessRun runStressed(const fs::path& f) {
  fs::path oldDir = fs::current_path();
  fs::current_path(f.parent_path());
  std::string source = readFile(f);
  std::string chunkname = "@" + f.filename().string();
  lua_State* L = lua_open();
  luaopen_base(L);
  luaopen_string(L);
  luaopen_table(L);
  luaopen_math(L);
  // Set only after the libraries are open, so the stress covers compiling and running the script
  // but not the library setup.
  G(L)->gcstress = true;
  testing::internal::CaptureStdout();
  InProcessRun r;
  r.status = luaL_loadbuffer(L, source.data(), source.size(), chunkname.c_str());
  if (r.status == 0) r.status = lua_pcall(L, 0, 0, 0);
  std::fflush(stdout);
  r.out = testing::internal::GetCapturedStdout();
  if (r.status != 0) {
    // The message belongs to the Lua state, so it is copied into r.err before lua_close. A failed
    // load and a failed call both leave their error on top of the stack, so one branch serves
    // both.
    const char* msg = lua_tostring(L, -1);
    r.err = std::string("vmlua: ") + (msg ? msg : "(error object is not a string)") + "\n";
  }
  lua_close(L);
  fs::current_path(oldDir);
  return r;
}

TEST(Corpus, ScriptsRunAlikeUnderCollectionAtEverySafePoint) {
  for (const fs::path& f : scripts(kTestDir / "corpus")) {
    SCOPED_TRACE(f.filename().string());
    RunResult want = runProgram({kReference, f.filename().string()}, f.parent_path());
    // A corpus script that fails under the reference has no valid expected output, so the test
    // stops here instead of comparing against a partial one.
    ASSERT_EQ(want.status, 0) << want.err;
    InProcessRun got = runStressed(f);
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(normalise(got.out), normalise(want.out));
  }
  for (const fs::path& f : scripts(kTestDir / "golden")) {
    SCOPED_TRACE(f.filename().string());
    // replace_extension changes the path it is called on, hence the temporary copy that leaves f
    // intact.
    fs::path errFile = fs::path(f).replace_extension(".err");
    InProcessRun got = runStressed(f);
    EXPECT_EQ(got.out, readFile(fs::path(f).replace_extension(".out")));
    // With no .err file the script must finish without an error, so the expected text is empty.
    EXPECT_EQ(got.err, fs::exists(errFile) ? readFile(errFile) : "");
  }
}

#ifdef LF_VMLUA

TEST(Corpus, ReferenceAndVmluaPrintTheSame) {
  ASSERT_TRUE(fs::exists(kReference));
  for (const fs::path& f : scripts(kTestDir / "corpus")) {
    SCOPED_TRACE(f.filename().string());
    RunResult want = runProgram({kReference, f.filename().string()}, f.parent_path());
    RunResult got = runProgram({LF_VMLUA, f.filename().string()}, f.parent_path());
    ASSERT_EQ(want.status, 0) << want.err;
    EXPECT_EQ(got.status, 0) << got.err;
    EXPECT_EQ(got.err, "");
    EXPECT_EQ(normalise(got.out), normalise(want.out));
  }
}

// A golden script name.lua prints name.out; when name.err exists the run fails with that text
// on stderr and a non-zero exit.
TEST(Corpus, GoldenScriptsPrintTheirExpectedOutput) {
  // An empty golden folder would otherwise count as a pass.
  auto files = scripts(kTestDir / "golden");
  ASSERT_FALSE(files.empty());
  for (const fs::path& f : files) {
    SCOPED_TRACE(f.filename().string());
    fs::path outFile = fs::path(f).replace_extension(".out");
    fs::path errFile = fs::path(f).replace_extension(".err");
    RunResult got = runProgram({LF_VMLUA, f.filename().string()}, f.parent_path());
    EXPECT_EQ(got.out, readFile(outFile));
    if (fs::exists(errFile)) {
      EXPECT_NE(got.status, 0);
      EXPECT_EQ(got.err, readFile(errFile));
    } else {
      EXPECT_EQ(got.status, 0);
      EXPECT_EQ(got.err, "");
    }
  }
}

TEST(Corpus, VmluaReportsFailuresToStartAScript) {
  // The name is passed as a relative path, and the expected message repeats it exactly as given.
  RunResult missing = runProgram({LF_VMLUA, "no_such_script.lua"}, kTestDir);
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.out, "");
  EXPECT_EQ(missing.err, "vmlua: cannot read no_such_script.lua: No such file or directory\n");
  RunResult usage = runProgram({LF_VMLUA}, kTestDir);
  EXPECT_EQ(usage.status, 1);
  EXPECT_EQ(usage.err, "usage: vmlua script\n");
}

#endif

}  // namespace
