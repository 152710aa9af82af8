// The main of every test program: the thread that runs the tests is a single-threaded COM
// apartment, as a Flutter runner's platform thread is.
#include <objbase.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  ::testing::InitGoogleMock(&argc, argv);
  if (FAILED(::CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) return 2;
  int status = RUN_ALL_TESTS();
  ::CoUninitialize();
  return status;
}
