#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ew {

/// A GL ES 3.0 program made from a vertex and a fragment shader (`#version 300 es`
/// sources), with its uniform locations looked up once. Needs a current GL
/// context for its whole life.
class Shader {
  public:
    Shader() = default;
    ~Shader();
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;

    /// Compile and link; false (with the compiler's log) on failure. `defines` (lines such
    /// as "#define EW_SHADOWS\n") go after the `#version` line of both sources.
    bool build(const std::string& name, const char* vertexSource, const char* fragmentSource,
               const char* defines = "");
    bool valid() const { return program_ != 0; }
    void use() const;
    /// The uniform's location, -1 if the program has none of that name.
    int uniform(const char* name);
    std::uint32_t program() const { return program_; }

  private:
    /// Looked up by the caller's `const char*` without making a std::string of it.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };

    std::uint32_t program_ = 0;
    std::string name_;
    std::unordered_map<std::string, int, NameHash, std::equal_to<>> uniforms_;
};

}  // namespace ew
