// The least a window of the game's kind costs in memory on this machine's
// OpenGL: an SDL window with a 3.3 core context that draws one flat
// triangle with one shader program for a few hundred frames, then prints
// its peak resident memory. The game's own figure is read against it
// (BENCHMARKS.md): the driver's libraries and the code its shader compiler
// touches are there whatever the game draws. Not installed.
//   plazora-gl-floor [WIDTHxHEIGHT]   (default 1280x720)

#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <SDL.h>
#include <epoxy/gl.h>

namespace {

constexpr const char* kVertex =
    "#version 330 core\n"
    "layout(location = 0) in vec2 position;\n"
    "void main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
constexpr const char* kFragment =
    "#version 330 core\n"
    "uniform vec4 tint;\n"
    "out vec4 colour;\n"
    "void main() { colour = tint; }\n";

GLuint Compile(GLenum kind, const char* source) {
    const GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    return shader;
}

struct WindowDeleter {
    void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
};

}  // namespace

int main(int argc, char** argv) {
    int width = 1280;
    int height = 720;
    if (argc > 1 && std::sscanf(argv[1], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: plazora-gl-floor [WIDTHxHEIGHT]\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "plazora-gl-floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    std::unique_ptr<SDL_Window, WindowDeleter> window(
        SDL_CreateWindow("plazora-gl-floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                         width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN));
    SDL_GLContext context = window ? SDL_GL_CreateContext(window.get()) : nullptr;
    if (context == nullptr) {
        std::fprintf(stderr, "plazora-gl-floor: no OpenGL 3.3 context: %s\n", SDL_GetError());
        SDL_Quit();
        return 1;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, Compile(GL_VERTEX_SHADER, kVertex));
    glAttachShader(program, Compile(GL_FRAGMENT_SHADER, kFragment));
    glLinkProgram(program);
    GLuint vertexArray = 0;
    GLuint buffer = 0;
    glGenVertexArrays(1, &vertexArray);
    glBindVertexArray(vertexArray);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    const float triangle[] = {-0.8f, -0.8f, 0.8f, -0.8f, 0.0f, 0.8f};
    glBufferData(GL_ARRAY_BUFFER, sizeof triangle, triangle, GL_STATIC_DRAW);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
    glEnableVertexAttribArray(0);
    glUseProgram(program);
    const GLint tint = glGetUniformLocation(program, "tint");
    for (int frame = 0; frame < 300; ++frame) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
        }
        glClearColor(0.35f, 0.6f, 0.8f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        glUniform4f(tint, 0.9f, 0.5f + 0.4f * static_cast<float>(frame % 2), 0.2f, 1.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        SDL_GL_SwapWindow(window.get());
    }
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%s: peak resident memory %ld kB at %dx%d\n",
                reinterpret_cast<const char*>(glGetString(GL_RENDERER)), usage.ru_maxrss, width,
                height);
    SDL_GL_DeleteContext(context);
    window.reset();
    SDL_Quit();
    return 0;
}
