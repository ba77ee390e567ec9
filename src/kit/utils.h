#pragma once
// Shared display utilities: the stash of running timers and transitions that a screen
// cancels when it is hidden, word-wrapped text, attention effects (shake, pulses, pop) and
// small geometry helpers. The fields that effects keep per display object (origX, origY,
// the pulse settings and the running pulse transitions) live in a side table keyed by the
// object and are dropped when the object is gone.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/easing.h"
#include "engine/files.h"
#include "engine/timers.h"
#include "engine/transitions.h"

namespace engine {
class Engine;
}

namespace kit {

class Fonts;
class Screen;
class Sounds;

// A group holding one text per wrapped line.
class WrappedText : public engine::Group {
public:
    // Recolours every line.
    void setTextColor(const engine::Color& color);
    std::vector<std::shared_ptr<engine::Text>> lines;
};

// Per-object fields of the effects, with their defaults.
struct EffectFields {
    std::optional<double> origX, origY, origRotation;
    // Scale pulse.
    double scaleBigger = 1.2, scaleSmaller = 0.95;
    int64_t pulseTimeBigger = 300, pulseTimeSmaller = 500;
    int64_t delayBigger = 0, delaySmaller = 0;
    std::optional<double> alphaBigger, alphaSmaller;  // default: opacity when the step starts
    // Move and rotation pulses.
    double xDiff1 = 0, yDiff1 = 0, xDiff2 = 0, yDiff2 = 0;
    double rotDiff1 = 0, rotDiff2 = 0;
    int64_t pulseTime1 = 250, pulseTime2 = 250, delay1 = 0, delay2 = 0;
    engine::easing::Fn easing = nullptr;  // rotation pulse curve; linear when null
    // Running steps (0: none).
    engine::TransitionId pulse = 0, pulseMove = 0, pulseRot = 0;
};

struct BgStyle {
    double marginX = 0, marginY = 0, cornerRadius = 0;
    engine::Color color{1, 1, 1, 1};
    double alpha = 1;
};

class Utils {
public:
    Utils(engine::Engine& engine, Fonts& fonts, Sounds& sounds, const Screen& screen);

    // Running timers and transitions by a caller's name; a name stored again replaces the
    // older entry without cancelling it.
    std::map<std::string, engine::TimerId> timerStash;
    std::map<std::string, engine::TransitionId> transitionStash;
    void cancelAllTimersAndTransitions();

    // One text per line, each line as long as fits maxWidth (a word wider than it stands
    // alone). The group is positioned by the centre of its lines' bounds.
    std::shared_ptr<WrappedText> newTextWithWrap(engine::Group* parent, const std::string& text, double maxWidth,
                                                 int fontNum, double fontSize, double lineHeight,
                                                 const engine::Color& color, bool emboss = false, double anchorX = 0.5);

    // The effect fields of an object (created with defaults on first use).
    EffectFields& effects(const std::shared_ptr<engine::DisplayObject>& obj);

    void shakeGroup(const std::shared_ptr<engine::DisplayObject>& obj, double amount = 10);
    void pulseToBigger(const std::shared_ptr<engine::DisplayObject>& obj);
    void pulseToSmaller(const std::shared_ptr<engine::DisplayObject>& obj);
    void stopPulses(const std::shared_ptr<engine::DisplayObject>& obj);
    void pulseMove1(const std::shared_ptr<engine::DisplayObject>& obj);
    void pulseMove2(const std::shared_ptr<engine::DisplayObject>& obj);
    void pulseRot1(const std::shared_ptr<engine::DisplayObject>& obj);
    void pulseRot2(const std::shared_ptr<engine::DisplayObject>& obj);
    void pop(const std::shared_ptr<engine::DisplayObject>& obj, int64_t time = 200, double scale = 1.2);

    void removeAllDisplayObjects(engine::Group& group);
    std::shared_ptr<engine::Group> createRepeatingSideScrollerObject(engine::Group* parent, const std::string& file,
                                                                     double width, double height, int count);
    std::shared_ptr<engine::Group> createRepeatingVerticalScrollerObject(engine::Group* parent, const std::string& file,
                                                                         double width, double height, int count);
    void addBgColorToGroup(engine::Group& group, const BgStyle& style);
    // Typewriter effect; returns the expected duration in ms.
    int64_t typeOutTextObject(const std::shared_ptr<engine::Text>& text, int64_t startDelay, int64_t interval,
                              bool click, std::function<void()> onComplete);
    // An image from the documents directory scaled so its larger side is size; null if missing.
    std::shared_ptr<engine::Image> newImageMakeSquare(const std::string& file, double size,
                                                      engine::BaseDir base = engine::BaseDir::documents);
    void scaleToFillScreenPreserveAR(engine::DisplayObject& obj);

    static double round(double number, int decimals = 0);
    // A new list with the same items in random order, drawn from the game's generator.
    template <class T>
    std::vector<T> array_shuffle(const std::vector<T>& list);
    static std::optional<engine::Point> intersection(engine::Point p1, engine::Point p2, engine::Point p3,
                                                     engine::Point p4);
    static double distance(double x1, double y1, double x2, double y2);
    static bool intersectRect(std::optional<double> left1, double right1, double top1, double bottom1,
                              std::optional<double> left2, double right2, double top2, double bottom2);
    static bool intersectCircle(double x1, double y1, double r1, double x2, double y2, double r2);
    static bool lineIntersectsCircle(engine::Point a, engine::Point b, engine::Point centre, double radius);
    static bool lineIntersectsCircle2(engine::Point a, engine::Point b, engine::Point centre, double radius);
    static double bigger(double a, double b) { return a > b ? a : b; }

private:
    std::vector<double> shuffleKeys(size_t n);
    void pulseStep(const std::shared_ptr<engine::DisplayObject>& obj, bool bigger);
    void moveStep(const std::shared_ptr<engine::DisplayObject>& obj, bool first);
    void rotStep(const std::shared_ptr<engine::DisplayObject>& obj, bool first);
    engine::Engine& m_engine;
    Fonts& m_fonts;
    Sounds& m_sounds;
    const Screen& m_screen;
    struct EffectEntry {
        std::weak_ptr<engine::DisplayObject> obj;
        EffectFields fields;
    };
    std::map<const engine::DisplayObject*, EffectEntry> m_effects;
    uint64_t m_popCounter = 0;
};

template <class T>
std::vector<T> Utils::array_shuffle(const std::vector<T>& list) {
    std::vector<double> keys = shuffleKeys(list.size());
    std::vector<size_t> order(list.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<T> out;
    out.reserve(list.size());
    for (size_t i : order) out.push_back(list[i]);
    return out;
}

}  // namespace kit
