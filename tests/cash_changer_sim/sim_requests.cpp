// Requests to the simulated device's control surface, for tests.
#include "sim_requests.h"

#include <gtest/gtest.h>

#include "cash_changer_sim.h"

namespace sim_test {

nlohmann::json SimRequest(const std::string& request) {
  char* answer = nullptr;
  const int status = CashChangerSimRequest(request.c_str(), &answer);
  // This check does not stop the function: a null answer is parsed as an empty object, so the
  // status can still be returned.
  EXPECT_NE(answer, nullptr);
  nlohmann::json json = nlohmann::json::parse(answer == nullptr ? "{}" : answer);
  CashChangerSimFree(answer);
  json["status"] = status;
  return json;
}

// Sums denomination times count: "1000:2,500:1;100:3" gives 2000 + 500 + 300 = 2800. An entry
// without a colon adds nothing, and empty text gives 0.
long long ValueOf(const std::string& cash_counts) {
  long long total = 0;
  size_t i = 0;
  while (i < cash_counts.size()) {
    const size_t end = cash_counts.find_first_of(",;", i);
    const std::string entry = cash_counts.substr(i, end == std::string::npos ? end : end - i);
    const size_t colon = entry.find(':');
    if (colon != std::string::npos) {
      total += std::stoll(entry.substr(0, colon)) * std::stoll(entry.substr(colon + 1));
    }
    if (end == std::string::npos) break;
    i = end + 1;
  }
  return total;
}

long long MoneyHeld() {
  // One request supplies all four places, so money moving between them cannot be counted twice or
  // missed.
  const nlohmann::json state = SimRequest("state");
  return ValueOf(state["stock"]) + ValueOf(state["escrow"]) + ValueOf(state["exit"]) +
         ValueOf(state["cashbox"]);
}

}  // namespace sim_test
