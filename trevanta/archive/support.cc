/*
 * Turns libzip error codes into strings of their own, copying each text out before zip_error_fini
 * releases the error object it came from.
 */
#include "trevanta/archive/support.h"

namespace trevanta {

std::string zipErrorText(int code) {
  zip_error_t error;
  zip_error_init_with_code(&error, code);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

std::string zipErrorText(int code, int detail) {
  zip_error_t error;
  zip_error_init(&error);
  zip_error_set(&error, code, detail);
  std::string text = zip_error_strerror(&error);
  zip_error_fini(&error);
  return text;
}

}  // namespace trevanta
