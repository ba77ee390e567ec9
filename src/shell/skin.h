#pragma once
// `skin`: gives the kit's widgets this game's look by writing the skin fields of `globals`
// when it loads. The kit reads them at draw time, so loading after the kit is fine.
namespace quibbly {

class Globals;

class Skin {
public:
    explicit Skin(Globals& globals);
    static void apply(Globals& globals);
};

}  // namespace quibbly
