#pragma once

#include <cstdint>
#include <string>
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

    /// Compile and link; false (with the compiler's log) on failure.
    bool build(const std::string& name, const char* vertexSource, const char* fragmentSource);
    bool valid() const { return program_ != 0; }
    void use() const;
    /// The uniform's location, -1 if the program has none of that name.
    int uniform(const char* name);
    std::uint32_t program() const { return program_; }

  private:
    std::uint32_t program_ = 0;
    std::string name_;
    std::unordered_map<std::string, int> uniforms_;
};

}  // namespace ew
