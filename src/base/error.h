#pragma once
// The one exception hierarchy of Lignara. Every message names the input (file, line,
// year) and what was expected, in words a user understands.

#include <stdexcept>
#include <string>

namespace lignara {

class Error : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A text that is not a number of the expected kind.
class ConversionError : public Error {
 public:
  using Error::Error;
};

// A file that cannot be opened, read, created or written.
class FileError : public Error {
 public:
  using Error::Error;
};

// A division by zero, an invalid operation or an overflow in the computation.
class ArithmeticError : public Error {
 public:
  using Error::Error;
};

}  // namespace lignara
