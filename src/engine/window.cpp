#include "window.h"

#include <iostream>

#include "sdlHandles.h"

namespace {

// Declared in this order so that, should they outlive the engine, the renderer still goes first.
WindowPtr sdlWindow;
RendererPtr sdlRenderer;

// The window's size as SDL reports it; 0 x 0 without a window.
SDL_Point windowSize() {
    SDL_Point size{0, 0};
    if (sdlWindow) {
        SDL_GetWindowSize(sdlWindow.get(), &size.x, &size.y);
    }
    return size;
}

}  // namespace

SDL_Renderer* Window::getRenderer() { return sdlRenderer.get(); }

int Window::getWidth() { return windowSize().x; }

int Window::getHeight() { return windowSize().y; }

bool Window::open(const std::string& title, int width, int height, bool fullscreen, int offsetX, int offsetY) {
    Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    sdlWindow.reset(SDL_CreateWindow(title.c_str(), offsetX, offsetY, width, height, flags));
    if (!sdlWindow) {
        std::cout << "SDL_CreateWindow Error: " << SDL_GetError() << std::endl;
        return false;
    }
    sdlRenderer.reset(SDL_CreateRenderer(sdlWindow.get(), -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC));
    if (!sdlRenderer) {
        sdlWindow.reset();
        std::cout << "SDL_CreateRenderer Error: " << SDL_GetError() << std::endl;
        return false;
    }
    SDL_SetRenderDrawColor(sdlRenderer.get(), 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(sdlRenderer.get(), SDL_BLENDMODE_BLEND);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(sdlRenderer.get(), width, height);
    return true;
}

void Window::clear() {
    if (!sdlRenderer) {
        return;
    }
    SDL_SetRenderDrawColor(sdlRenderer.get(), 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer.get());
}

void Window::render() {
    if (sdlRenderer) {
        SDL_RenderPresent(sdlRenderer.get());
    }
}

void Window::close() {
    sdlRenderer.reset();
    sdlWindow.reset();
}
