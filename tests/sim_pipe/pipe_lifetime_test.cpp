// The device's pipe is its user's alone, and lives from the first control to the last: released
// with a client still connected, the last control stops the pipe thread and joins it, the client
// sees the connection closed, the name is gone, and the DLL may be unloaded again.
#include <gtest/gtest.h>

#include <aclapi.h>

#include <string>
#include <vector>

#include "current_user.h"
#include "raw_pipe.h"
#include "sim_com_support.h"
#include "sim_pipe.h"

namespace sim_pipe_test {
namespace {

using sim_test::Control;
using sim_test::ScopedActivation;

HRESULT DllCanUnloadNowOfTheSimulator() {
  using CanUnload = HRESULT(WINAPI*)();
  HMODULE module = ::GetModuleHandleW(L"cash_changer_sim.dll");
  if (module == nullptr) return E_FAIL;
  auto function = reinterpret_cast<CanUnload>(
      reinterpret_cast<void*>(::GetProcAddress(module, "DllCanUnloadNow")));
  return function == nullptr ? E_FAIL : function();
}

// The error of connecting to `name` (an instance busy with another client is waited for).
DWORD OpenError(const std::wstring& name) {
  RawPipe pipe;
  return pipe.Open(name);
}

// The descriptor itself is checked: under Wine a connection with another token does not show it
// (a thread impersonating a token whose user SID is deny-only still opens the pipe).
TEST(SimPipeSecurity, GrantsTheCurrentUserAloneAndNamesItTheOwner) {
  ScopedActivation activation;
  Control control;
  RawPipe pipe;
  ASSERT_EQ(pipe.Open(OwnPipeName()), static_cast<DWORD>(ERROR_SUCCESS));
  PSID owner = nullptr;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR descriptor = nullptr;
  ASSERT_EQ(::GetSecurityInfo(pipe.handle(), SE_KERNEL_OBJECT,
                              OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION, &owner,
                              nullptr, &dacl, nullptr, &descriptor),
            static_cast<DWORD>(ERROR_SUCCESS));
  std::vector<BYTE> user = sim_pipe::CurrentUserSid();
  ASSERT_FALSE(user.empty());
  EXPECT_TRUE(owner != nullptr && ::EqualSid(owner, user.data()));
  // A DACL is there (none would grant everyone), with one entry: the user's.
  ASSERT_NE(dacl, nullptr);
  ASSERT_EQ(dacl->AceCount, 1);
  void* entry = nullptr;
  ASSERT_TRUE(::GetAce(dacl, 0, &entry));
  auto* header = static_cast<ACE_HEADER*>(entry);
  ASSERT_EQ(header->AceType, ACCESS_ALLOWED_ACE_TYPE);
  auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(entry);
  EXPECT_TRUE(::EqualSid(reinterpret_cast<PSID>(&allowed->SidStart), user.data()));
  EXPECT_EQ(allowed->Mask & ~sim_pipe::kClientAccess, 0u) << "more than reading and writing";
  EXPECT_NE(allowed->Mask & FILE_WRITE_DATA, 0u);
  EXPECT_NE(allowed->Mask & FILE_READ_DATA, 0u);
  ::LocalFree(descriptor);
}

TEST(SimPipeLifetime, TheLastControlsReleaseEndsThePipeWithAClientConnected) {
  {
    ScopedActivation activation;
    Control first;
    Control second;
    RawPipe idle;
    ASSERT_EQ(idle.Open(OwnPipeName()), static_cast<DWORD>(ERROR_SUCCESS));
    EXPECT_EQ(DllCanUnloadNowOfTheSimulator(), S_FALSE);
    // Another control alive: the pipe stays.
    first.Reset();
    std::string line;
    EXPECT_EQ(idle.ReadLine(300, &line), RawPipe::Read::kNothing);
    EXPECT_EQ(OpenError(OwnPipeName()), static_cast<DWORD>(ERROR_SUCCESS));
    // The last one: its release returns (the thread is joined), and the client is let go.
    second.Reset();
    EXPECT_EQ(idle.ReadLine(10000, &line), RawPipe::Read::kClosed);
    EXPECT_EQ(OpenError(OwnPipeName()), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
  }
  // Nothing of the pipe holds the DLL any more.
  EXPECT_EQ(DllCanUnloadNowOfTheSimulator(), S_OK);
  // A new control serves the pipe again.
  ScopedActivation activation;
  Control again;
  EXPECT_EQ(OpenError(OwnPipeName()), static_cast<DWORD>(ERROR_SUCCESS));
}

}  // namespace
}  // namespace sim_pipe_test
