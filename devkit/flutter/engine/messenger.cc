// Counting a messenger's references.

#include "messenger.h"

void AddMessengerReference(FlutterDesktopMessenger* messenger) {
  if (messenger) {
    ++messenger->references;
  }
}

void ReleaseMessengerReference(FlutterDesktopMessenger* messenger) {
  if (messenger && --messenger->references == 0) {
    delete messenger;
  }
}
