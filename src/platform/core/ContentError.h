#pragma once

#include <stdexcept>
#include <string>

namespace ew {

/// Bad content: a file that cannot be read, malformed JSON, an unknown
/// component, field, template or reference, or a value of the wrong type.
/// The message names the file, the place in it (a JSON pointer) and the fault:
///   content/scenes/valley.json: /objects/12/components/0: unknown field "mobcout" …
/// Thrown only while content is loaded, never out of a frame step.
class ContentError : public std::runtime_error {
public:
    ContentError(std::string file, std::string pointer, std::string message);

    const std::string& file() const { return file_; }
    const std::string& pointer() const { return pointer_; }
    const std::string& message() const { return message_; }

private:
    std::string file_;
    std::string pointer_;
    std::string message_;
};

}  // namespace ew
