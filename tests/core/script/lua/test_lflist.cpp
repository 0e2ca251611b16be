// ctest-labels: unit lua
// The listing tool: prints the instructions of a script and writes its compiled chunk.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "lua_run_util.h"
#include "lua_test_util.h"

namespace {

// Runs the listing tool as a child process and checks its text, its exit status and the chunk it
// writes. The tests put Lua sources under HOME, or in the working directory when HOME is unset,
// pass the paths to runTool and search the captured output. The first test then loads the written
// chunk into a ScriptState and lists it again, so the run with -o has to come before both.
std::string home() { return std::getenv("HOME") ? std::getenv("HOME") : "."; }

void writeFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the tool; returns its exit status and its standard output (and error) in out.
int runTool(const std::string& args, std::string* out) {
  std::string cmd = std::string(LF_LFLIST) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return -1;
  char buf[512];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
  int status = pclose(p);
  // A child ended by a signal has no exit code, so it gives -1, like a failed popen.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(LuaListTool, ListsAndWritesTheChunk) {
  std::string src = home() + "/list.lua";
  std::string chunk = home() + "/list.out";
  writeFile(src, "local x = 2\nreturn x ^ 7, function() return x end\n");
  std::string out;
  ASSERT_EQ(runTool("-o " + chunk + " " + src, &out), 0) << out;
  EXPECT_EQ(out.rfind("function <", 0), 0u) << out;
  EXPECT_NE(out.find("list.lua:0> params 0, slots"), std::string::npos) << out;
  EXPECT_NE(out.find("\n2 [2] POW 1 0 k1 ; 7\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[2] GETUPVAL 0 0 ; x\n"), std::string::npos) << out;

  // The written chunk loads, runs, and lists the same.
  ScriptState s;
  std::string bytes = readFile(chunk);
  ASSERT_EQ(bytes.rfind("\x1bLua", 0), 0u);
  ASSERT_EQ(loadString(s.L, bytes), 0);
  lua_call(s.L, 0, 1);
  // On two numbers `^' is exclusive or, not a power: 2 ^ 7 is 010 with 111, which gives 101, or 5.
  EXPECT_EQ(lua_tonumber(s.L, -1), 5);
  std::string again;
  // With -n the listing leaves out the bracketed source line, so `2 [2] POW' becomes `2 POW'.
  ASSERT_EQ(runTool("-n " + chunk, &again), 0) << again;
  EXPECT_NE(again.find("\n2 POW 1 0 k1 ; 7\n"), std::string::npos) << again;
}

TEST(LuaListTool, ReportsErrors) {
  std::string src = home() + "/bad.lua";
  writeFile(src, "x = = 1\n");
  std::string out;
  EXPECT_EQ(runTool(src, &out), 1);
  EXPECT_NE(out.find(":1: unexpected symbol near `='"), std::string::npos) << out;
  // runTool appends to out, so the text of the last run must go before the next search.
  out.clear();
  EXPECT_EQ(runTool(home() + "/missing.lua", &out), 1);
  EXPECT_NE(out.find("cannot read"), std::string::npos) << out;
  out.clear();
  EXPECT_EQ(runTool("", &out), 2);
}

}  // namespace
