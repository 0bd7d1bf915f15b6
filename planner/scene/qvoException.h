#pragma once
// The planner's exception: a German message text and nothing else.

#include <stdexcept>
#include <string>

namespace kelmoria {

class Tqvo_exception : public std::runtime_error {
 public:
  explicit Tqvo_exception(const std::string& Message) : std::runtime_error(Message) {}
};

}  // namespace kelmoria
