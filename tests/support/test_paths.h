#pragma once

// Folders and programs of the build the tests run from. Their values are
// written into one generated source (see tests/CMakeLists.txt) instead of
// being given to every test source as compile definitions: a test source then
// compiles to the same object in every clone, and a clone in another folder
// reuses what the compiler cache holds. Each function returns an absolute
// path, or an empty text when the build has no such program.
namespace kvtest::paths {

const char* sourceDir();
const char* testDataDir();
const char* binaryDir();
const char* cmakeCommand();
// Programs and libraries of the build.
const char* guiProgram();
const char* fakeAddin();
const char* typingTarget();
const char* pathEditorWindow();
const char* shmCastPreload();
const char* patternWindowProgram();
const char* plainWindowProgram();
const char* fakeDesktopBus();
const char* playerStub();
const char* standinPortal();

} // namespace kvtest::paths

#define KV_SOURCE_DIR (::kvtest::paths::sourceDir())
#define KV_TEST_DATA_DIR (::kvtest::paths::testDataDir())
#define KV_BINARY_DIR (::kvtest::paths::binaryDir())
#define KV_CMAKE_COMMAND (::kvtest::paths::cmakeCommand())
#define KV_GUI_PROGRAM (::kvtest::paths::guiProgram())
#define KV_FAKE_ADDIN (::kvtest::paths::fakeAddin())
#define KV_TYPING_TARGET (::kvtest::paths::typingTarget())
#define KV_PATH_EDITOR_WINDOW (::kvtest::paths::pathEditorWindow())
#define KV_SHM_CAST_PRELOAD (::kvtest::paths::shmCastPreload())
#define KV_PATTERN_WINDOW_PROGRAM (::kvtest::paths::patternWindowProgram())
#define KV_PLAIN_WINDOW_PROGRAM (::kvtest::paths::plainWindowProgram())
#define KV_FAKE_DESKTOP_BUS (::kvtest::paths::fakeDesktopBus())
#define KV_PLAYER_STUB (::kvtest::paths::playerStub())
#define KV_STANDIN_PORTAL (::kvtest::paths::standinPortal())
