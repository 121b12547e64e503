/*
 * Orders port names by the stem before their trailing digits, then by those digits as a number.
 */
#include <cctype>
#include <utility>

#include "PortDiscovery.h"

namespace velmo::ports {

bool NaturalLess(const std::string& a, const std::string& b) {
  const auto split = [](const std::string& s) {
    std::size_t digits = s.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(s[digits - 1]))) --digits;
    return std::pair{s.substr(0, digits), s.substr(digits)};
  };
  const auto [stemA, numA] = split(a);
  const auto [stemB, numB] = split(b);
  if (stemA != stemB) return stemA < stemB;
  // A shorter digit run is a smaller number: COM9's "9" precedes COM12's "12".
  if (numA.size() != numB.size()) return numA.size() < numB.size();
  return numA < numB;
}

}  // namespace velmo::ports
