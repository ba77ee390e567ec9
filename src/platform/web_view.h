#pragma once
// The native web view that the message dialog shows a page in (the house offers' web offer).
// The view is a display object of the asked size whose children lie around its origin:
// x from -width/2 to width/2, y from 0 to height, so the dialog places it by its top centre.
//
// Backends: a desktop sandbox (no browser engine is embedded: the view shows the page's
// address in a browser frame and opens it in the system browser through the engine when
// tapped), and a test double that keeps every address it was asked to show.
#include <memory>
#include <string>
#include <vector>

#include "kit/popups.h"

namespace engine {
class DisplayObject;
class Engine;
}  // namespace engine

namespace quibbly {

// The message dialog's web views (kit::WebViewFactory, owned by the kit's popups).
using WebView = kit::WebViewFactory;

class SandboxWebView : public WebView {
public:
    explicit SandboxWebView(engine::Engine& engine) : m_engine(engine) {}
    std::shared_ptr<engine::DisplayObject> create(const std::string& url, double width, double height) override;

private:
    engine::Engine& m_engine;
};

class TestWebView : public WebView {
public:
    explicit TestWebView(engine::Engine& engine) : m_engine(engine) {}
    // A plain white box of the asked size, named "web view <url>".
    std::shared_ptr<engine::DisplayObject> create(const std::string& url, double width, double height) override;
    std::vector<std::string> urls;

private:
    engine::Engine& m_engine;
};

}  // namespace quibbly
