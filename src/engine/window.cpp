#include "window.h"

#include <iostream>
#include <utility>

#include "sdlHandles.h"

namespace {

// The window and its renderer, made by open and deleted by close. Nothing of them is owned by a
// static object: the destructors that run at exit (a library that calls exit when the display
// goes away) would otherwise call SDL, which may wait for a display that is gone.
struct Screen {
    // Declared in this order so that the renderer goes first.
    WindowPtr window;
    RendererPtr renderer;
};
Screen* screen = nullptr;

// The window's size as SDL reports it; 0 x 0 without a window.
SDL_Point windowSize() {
    SDL_Point size{0, 0};
    if (screen != nullptr) {
        SDL_GetWindowSize(screen->window.get(), &size.x, &size.y);
    }
    return size;
}

}  // namespace

SDL_Renderer* Window::getRenderer() { return screen != nullptr ? screen->renderer.get() : nullptr; }

int Window::getWidth() { return windowSize().x; }

int Window::getHeight() { return windowSize().y; }

bool Window::open(const std::string& title, int width, int height, bool fullscreen, int offsetX, int offsetY) {
    close();
    Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    WindowPtr window(SDL_CreateWindow(title.c_str(), offsetX, offsetY, width, height, flags));
    if (!window) {
        std::cout << "SDL_CreateWindow Error: " << SDL_GetError() << std::endl;
        return false;
    }
    RendererPtr renderer(SDL_CreateRenderer(window.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!renderer) {
        window.reset();
        std::cout << "SDL_CreateRenderer Error: " << SDL_GetError() << std::endl;
        return false;
    }
    SDL_SetRenderDrawColor(renderer.get(), 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(renderer.get(), SDL_BLENDMODE_BLEND);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(renderer.get(), width, height);
    screen = new Screen{std::move(window), std::move(renderer)};
    return true;
}

void Window::clear() {
    if (screen == nullptr) {
        return;
    }
    SDL_SetRenderDrawColor(screen->renderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(screen->renderer.get());
}

void Window::render() {
    if (screen != nullptr) {
        SDL_RenderPresent(screen->renderer.get());
    }
}

void Window::close() {
    delete screen;
    screen = nullptr;
}
