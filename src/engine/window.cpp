#include "window.h"

#include <SDL.h>

#include <iostream>

namespace {
SDL_Window* sdlWindow = nullptr;
SDL_Renderer* sdlRenderer = nullptr;
}  // namespace

SDL_Renderer* Window::getRenderer() { return sdlRenderer; }

int Window::getWidth() {
    if (sdlWindow == nullptr) {
        return 0;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    return w;
}

int Window::getHeight() {
    if (sdlWindow == nullptr) {
        return 0;
    }
    int w = 0;
    int h = 0;
    SDL_GetWindowSize(sdlWindow, &w, &h);
    return h;
}

bool Window::open(const std::string& title, int width, int height, bool fullscreen, int offsetX, int offsetY) {
    Uint32 flags = fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0;
    sdlWindow = SDL_CreateWindow(title.c_str(), offsetX, offsetY, width, height, flags);
    if (sdlWindow == nullptr) {
        std::cout << "SDL_CreateWindow Error: " << SDL_GetError() << std::endl;
        return false;
    }
    sdlRenderer = SDL_CreateRenderer(sdlWindow, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
    if (sdlRenderer == nullptr) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
        std::cout << "SDL_CreateRenderer Error: " << SDL_GetError() << std::endl;
        return false;
    }
    SDL_SetRenderDrawColor(sdlRenderer, 0, 0, 0, 255);
    SDL_SetRenderDrawBlendMode(sdlRenderer, SDL_BLENDMODE_BLEND);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_RenderSetLogicalSize(sdlRenderer, width, height);
    return true;
}

void Window::clear() {
    if (sdlRenderer == nullptr) {
        return;
    }
    SDL_SetRenderDrawColor(sdlRenderer, 0, 0, 0, 255);
    SDL_RenderClear(sdlRenderer);
}

void Window::render() {
    if (sdlRenderer != nullptr) {
        SDL_RenderPresent(sdlRenderer);
    }
}

void Window::close() {
    if (sdlRenderer != nullptr) {
        SDL_DestroyRenderer(sdlRenderer);
        sdlRenderer = nullptr;
    }
    if (sdlWindow != nullptr) {
        SDL_DestroyWindow(sdlWindow);
        sdlWindow = nullptr;
    }
}
