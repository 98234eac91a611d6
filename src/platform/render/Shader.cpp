/*
 * Turns a pair of GLSL sources into one linked program and remembers its uniform locations by
 * name. Defines are spliced into both sources, each stage is compiled, and the program id is
 * stored only once linking succeeds, so a failed first build leaves it 0 and valid() false.
 */
#include "platform/render/Shader.h"

#include <GLES3/gl3.h>

#include <vector>

#include "platform/core/Log.h"

namespace ew {
namespace {

GLuint compile(const std::string& name, GLenum kind, const char* source) {
    GLuint s = glCreateShader(kind);
    glShaderSource(s, 1, &source, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &len);
        // GL's length counts the closing zero; the minimum of one zeroed char keeps the log an
        // empty string when the length is 0.
        std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetShaderInfoLog(s, len, nullptr, text.data());
        log::error("shader " + name + (kind == GL_VERTEX_SHADER ? " (vertex)" : " (fragment)") +
                   " does not compile: " + text.data());
        glDeleteShader(s);
        return 0;
    }
    return s;
}

/// `source` with `defines` after its first line (the #version line, which must come first).
std::string withDefines(const char* source, const char* defines) {
    std::string out = source;
    if (!*defines) return out;
    const std::size_t eol = out.find('\n');
    out.insert(eol == std::string::npos ? out.size() : eol + 1, defines);
    return out;
}

}  // namespace

Shader::~Shader() {
    if (program_) glDeleteProgram(program_);
}

bool Shader::build(const std::string& name, const char* vertexSource, const char* fragmentSource,
                   const char* defines) {
    name_ = name;
    // The spliced string is a temporary that lives until compile returns, long enough because
    // glShaderSource copies the text.
    GLuint vs = compile(name, GL_VERTEX_SHADER, withDefines(vertexSource, defines).c_str());
    GLuint fs = compile(name, GL_FRAGMENT_SHADER, withDefines(fragmentSource, defines).c_str());
    if (!vs || !fs) {
        if (vs) glDeleteShader(vs);
        if (fs) glDeleteShader(fs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; GL frees them together with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint len = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &len);
        std::vector<char> text(static_cast<std::size_t>(len > 0 ? len : 1));
        glGetProgramInfoLog(p, len, nullptr, text.data());
        log::error("shader " + name + " does not link: " + text.data());
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    return true;
}

void Shader::use() const {
    glUseProgram(program_);
}

// Call it after build has succeeded: whatever GL answers is cached, -1 included, so an absent name
// is asked for once too.
int Shader::uniform(const char* name) {
    auto it = uniforms_.find(std::string_view(name));
    if (it != uniforms_.end()) return it->second;
    int loc = glGetUniformLocation(program_, name);
    uniforms_.emplace(name, loc);
    return loc;
}

}  // namespace ew
