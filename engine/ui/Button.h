#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/ListenerList.h"
#include "engine/core/Math.h"
#include "engine/core/MethodBinding.h"
#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/PointerEvents.h"

#include <functional>
#include <vector>

namespace engine {

// A clickable UI element: tints its target graphic by state and, on a click (up over the same
// button that took the down), calls its C++ listeners then its scene-wired bindings.
// Not interactable (itself, or a CanvasGroup above it) ignores every pointer event.
// Game buttons derive from it; every override should call the base handling first.
class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerEnterHandler,
               public IPointerExitHandler,
               public IPointerClickHandler {
public:
    enum class State { Normal, Highlighted, Pressed, Disabled };

    bool interactable = true;
    Ref<Graphic> targetGraphic;  // found on the same object when left empty
    Color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    Color highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
    Color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    std::vector<MethodBinding> onClick;

    // C++ listeners, with the rules of ListenerList; AddListener returns the id for RemoveListener.
    int AddListener(std::function<void()> fn) { return listeners_.AddListener(std::move(fn)); }
    void RemoveListener(int id) { listeners_.RemoveListener(id); }
    void RemoveAllListeners() { listeners_.RemoveAllListeners(); }

    // Interactable here and in every CanvasGroup above.
    bool IsInteractable() const;
    void SetInteractable(bool value);
    State state() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    void OnPointerDown(const PointerEventData& eventData) override;
    void OnPointerUp(const PointerEventData& eventData) override;
    void OnPointerEnter(const PointerEventData& eventData) override;
    void OnPointerExit(const PointerEventData& eventData) override;
    void OnPointerClick(const PointerEventData& eventData) override;

protected:
    // Runs the listeners and bindings; a listener may remove listeners or destroy the button.
    void Press();
    void ApplyTint();

private:
    ListenerList<> listeners_;
    int pointersDown_ = 0;
    int pointersOver_ = 0;
};

}  // namespace engine
