// The reminder file (notifications.json in the profile): an accepted file writes back as one
// that reads the same.
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/services/notification_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietLog();
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  services::NotificationState state;
  std::string error;
  if (!services::ParseNotificationState(text, state, &error)) {
    FUZZ_CHECK(!error.empty());
    return 0;
  }
  services::NotificationState back;
  FUZZ_CHECK(
      services::ParseNotificationState(services::NotificationStateToJson(state), back, &error));
  FUZZ_CHECK(back == state);
  return 0;
}
