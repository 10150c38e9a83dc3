// IP addresses that the operator may type, on the command line or at a
// prompt: texts that are none and texts that are, for the tests of both.
#pragma once

namespace trevanta::testing {

// Each is refused: what is left of it once the blanks around it are gone
// is not four numbers 0 to 255 without leading zeros, or is an address no
// device can have.
inline constexpr const char* kBadAddresses[] = {
    "X.Y.Z.W",          // letters, which an older check skipped
    "1.2.3",            // three parts
    "1.2.3.4.5",        // five parts
    "1.2.3.4.",         // an empty fifth part
    ".1.2.3",           // an empty first part
    "1..2.3",           // an empty part inside
    "10.1.2.300",       // a part above 255
    "256.1.2.3",        // the first part above 255
    "1.2.3.1000",       // four digits
    "01.2.3.4",         // a leading zero
    "1.2.3.00",         // a part of two zeros
    "1234567",          // no full stop
    "10 .1.2.3",        // a blank inside
    "1.2.3.45X",        // a letter after the digits
    "-1.2.3.4",         // a sign
    "+1.2.3.4",         // a sign
    "1.2.3.4/24",       // a prefix length
    "1.2.3.4:502",      // a port
    "0X1.2.3.4",        // hexadecimal
    "0.0.0.0",          // no device's address
    "255.255.255.255",  // the broadcast address
    "",                 // nothing
};

// Each is accepted: the typed text and the address it gives, the blanks
// around it dropped.
inline constexpr const char* kGoodAddresses[][2] = {
    {"10.1.2.3", "10.1.2.3"},
    {"192.168.255.255", "192.168.255.255"},
    {"0.0.0.1", "0.0.0.1"},
    {"1.0.0.0", "1.0.0.0"},
    {"255.255.255.254", "255.255.255.254"},
    {"10.0.0.10", "10.0.0.10"},
    {"  172.16.0.9\t", "172.16.0.9"},
};

}  // namespace trevanta::testing
