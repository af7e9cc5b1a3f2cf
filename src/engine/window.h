#pragma once

#include <string>

struct SDL_Window;
struct SDL_Renderer;

// The program's one SDL window and its renderer.
class Window {
public:
    Window() = delete;

    // Null without a window.
    static SDL_Renderer* getRenderer();
    // The window's size in pixels as SDL reports it; 0 when no window is open.
    static int getWidth();
    static int getHeight();

    // Engine only: creates the window and its renderer; false with one diagnostic line on failure.
    static bool open(const std::string& title, int width, int height, bool fullscreen, int offsetX, int offsetY);
    // Engine only: clears the frame to black.
    static void clear();
    // Engine only: presents the frame.
    static void render();
    // Engine only: destroys the renderer and the window.
    static void close();
};
