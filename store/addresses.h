#pragma once
// The program's web addresses, all in one place.

namespace store::addresses {

inline constexpr auto kHome = "https://qelvo.example.com/";
inline constexpr auto kNews = "https://qelvo.example.com/news";
inline constexpr auto kDonation = "https://qelvo.example.com/donate";
inline constexpr auto kDonationItem = "https://qelvo.example.com/donate/item";
inline constexpr auto kSupportChat = "https://qelvo.example.com/support/chat";
// The notices of a new ledger point into the help pages under this address.
inline constexpr auto kHelp = "https://qelvo.example.com/help/";

} // namespace store::addresses
