#include "debug/debug_format.h"

#include <QEvent>

#include <cmath>
#include <map>
#include <ostream>

std::ostream& print_duration(std::ostream& out, double microseconds)
{
    if (!(microseconds > 0.0))
        return out << microseconds << "us";
    double const tMs = microseconds * 0.001;
    double const tS = tMs * 0.001;
    double const tMin = tS * (1.0 / 60.0);
    double const tH = tMin * (1.0 / 60.0);
    long long const us = (long long)std::fmod(microseconds, 1000.0);
    long long const ms = (long long)std::fmod(tMs, 1000.0);
    long long const s = (long long)std::fmod(tS, 60.0);
    long long const m = (long long)std::fmod(tMin, 60.0);
    long long const h = (long long)tH;
    // Each larger unit only with every smaller one before it.
    bool const withMs = ms > 1;
    bool const withS = withMs && s > 1;
    bool const withMin = withS && m > 1;
    bool const withH = withMin && tH > 1.0;
    if (withH)
        out << ' ' << h << "h";
    if (withMin)
        out << ' ' << m << "min";
    if (withS)
        out << ' ' << s << "s";
    if (withMs)
        out << ' ' << ms << "ms";
    return out << ' ' << us << "us";
}

std::string const& qevent_type_name(int type)
{
    static std::map<int, std::string> names;
    if (names.empty()) {
#define VELLORA_EVENT_NAME(name) names[int(QEvent::name)] = "QEvent::" #name;
        VELLORA_EVENT_NAME(None)
        VELLORA_EVENT_NAME(ActionAdded)
        VELLORA_EVENT_NAME(ActionChanged)
        VELLORA_EVENT_NAME(ActionRemoved)
        VELLORA_EVENT_NAME(ActivationChange)
        VELLORA_EVENT_NAME(ApplicationActivate)
        VELLORA_EVENT_NAME(ApplicationDeactivate)
        VELLORA_EVENT_NAME(ApplicationFontChange)
        VELLORA_EVENT_NAME(ApplicationLayoutDirectionChange)
        VELLORA_EVENT_NAME(ApplicationPaletteChange)
        VELLORA_EVENT_NAME(ApplicationWindowIconChange)
        VELLORA_EVENT_NAME(ChildAdded)
        VELLORA_EVENT_NAME(ChildPolished)
        VELLORA_EVENT_NAME(ChildRemoved)
        VELLORA_EVENT_NAME(Clipboard)
        VELLORA_EVENT_NAME(Close)
        VELLORA_EVENT_NAME(CloseSoftwareInputPanel)
        VELLORA_EVENT_NAME(ContentsRectChange)
        VELLORA_EVENT_NAME(ContextMenu)
        VELLORA_EVENT_NAME(CursorChange)
        VELLORA_EVENT_NAME(DeferredDelete)
        VELLORA_EVENT_NAME(DragEnter)
        VELLORA_EVENT_NAME(DragLeave)
        VELLORA_EVENT_NAME(DragMove)
        VELLORA_EVENT_NAME(Drop)
        VELLORA_EVENT_NAME(EnabledChange)
        VELLORA_EVENT_NAME(Enter)
        // Declared by Qt only for keypad navigation; the values are fixed.
        names[150] = "QEvent::EnterEditFocus";
        VELLORA_EVENT_NAME(EnterWhatsThisMode)
        VELLORA_EVENT_NAME(FileOpen)
        VELLORA_EVENT_NAME(FocusIn)
        VELLORA_EVENT_NAME(FocusOut)
        VELLORA_EVENT_NAME(FontChange)
        VELLORA_EVENT_NAME(GrabKeyboard)
        VELLORA_EVENT_NAME(GrabMouse)
        VELLORA_EVENT_NAME(GraphicsSceneContextMenu)
        VELLORA_EVENT_NAME(GraphicsSceneDragEnter)
        VELLORA_EVENT_NAME(GraphicsSceneDragLeave)
        VELLORA_EVENT_NAME(GraphicsSceneDragMove)
        VELLORA_EVENT_NAME(GraphicsSceneDrop)
        VELLORA_EVENT_NAME(GraphicsSceneHelp)
        VELLORA_EVENT_NAME(GraphicsSceneHoverEnter)
        VELLORA_EVENT_NAME(GraphicsSceneHoverLeave)
        VELLORA_EVENT_NAME(GraphicsSceneHoverMove)
        VELLORA_EVENT_NAME(GraphicsSceneMouseDoubleClick)
        VELLORA_EVENT_NAME(GraphicsSceneMouseMove)
        VELLORA_EVENT_NAME(GraphicsSceneMousePress)
        VELLORA_EVENT_NAME(GraphicsSceneMouseRelease)
        VELLORA_EVENT_NAME(GraphicsSceneMove)
        VELLORA_EVENT_NAME(GraphicsSceneResize)
        VELLORA_EVENT_NAME(GraphicsSceneWheel)
        VELLORA_EVENT_NAME(Hide)
        VELLORA_EVENT_NAME(HideToParent)
        VELLORA_EVENT_NAME(HoverEnter)
        VELLORA_EVENT_NAME(HoverLeave)
        VELLORA_EVENT_NAME(HoverMove)
        VELLORA_EVENT_NAME(IconDrag)
        VELLORA_EVENT_NAME(IconTextChange)
        VELLORA_EVENT_NAME(InputMethod)
        VELLORA_EVENT_NAME(KeyPress)
        VELLORA_EVENT_NAME(KeyRelease)
        VELLORA_EVENT_NAME(LanguageChange)
        VELLORA_EVENT_NAME(LayoutDirectionChange)
        VELLORA_EVENT_NAME(LayoutRequest)
        VELLORA_EVENT_NAME(Leave)
        names[151] = "QEvent::LeaveEditFocus";
        VELLORA_EVENT_NAME(LeaveWhatsThisMode)
        VELLORA_EVENT_NAME(LocaleChange)
        VELLORA_EVENT_NAME(NonClientAreaMouseButtonDblClick)
        VELLORA_EVENT_NAME(NonClientAreaMouseButtonPress)
        VELLORA_EVENT_NAME(NonClientAreaMouseButtonRelease)
        VELLORA_EVENT_NAME(NonClientAreaMouseMove)
        VELLORA_EVENT_NAME(MacSizeChange)
        VELLORA_EVENT_NAME(MetaCall)
        VELLORA_EVENT_NAME(ModifiedChange)
        VELLORA_EVENT_NAME(MouseButtonDblClick)
        VELLORA_EVENT_NAME(MouseButtonPress)
        VELLORA_EVENT_NAME(MouseButtonRelease)
        VELLORA_EVENT_NAME(MouseMove)
        VELLORA_EVENT_NAME(MouseTrackingChange)
        VELLORA_EVENT_NAME(Move)
        VELLORA_EVENT_NAME(Paint)
        VELLORA_EVENT_NAME(PaletteChange)
        VELLORA_EVENT_NAME(ParentAboutToChange)
        VELLORA_EVENT_NAME(ParentChange)
        VELLORA_EVENT_NAME(Polish)
        VELLORA_EVENT_NAME(PolishRequest)
        VELLORA_EVENT_NAME(QueryWhatsThis)
        VELLORA_EVENT_NAME(RequestSoftwareInputPanel)
        VELLORA_EVENT_NAME(Resize)
        VELLORA_EVENT_NAME(Shortcut)
        VELLORA_EVENT_NAME(ShortcutOverride)
        VELLORA_EVENT_NAME(Show)
        VELLORA_EVENT_NAME(ShowToParent)
        VELLORA_EVENT_NAME(SockAct)
        VELLORA_EVENT_NAME(StateMachineSignal)
        VELLORA_EVENT_NAME(StateMachineWrapped)
        VELLORA_EVENT_NAME(StatusTip)
        VELLORA_EVENT_NAME(StyleChange)
        VELLORA_EVENT_NAME(TabletMove)
        VELLORA_EVENT_NAME(TabletPress)
        VELLORA_EVENT_NAME(TabletRelease)
        VELLORA_EVENT_NAME(OkRequest)
        VELLORA_EVENT_NAME(TabletEnterProximity)
        VELLORA_EVENT_NAME(TabletLeaveProximity)
        VELLORA_EVENT_NAME(Timer)
        VELLORA_EVENT_NAME(ToolBarChange)
        VELLORA_EVENT_NAME(ToolTip)
        VELLORA_EVENT_NAME(ToolTipChange)
        VELLORA_EVENT_NAME(UngrabKeyboard)
        VELLORA_EVENT_NAME(UngrabMouse)
        VELLORA_EVENT_NAME(UpdateLater)
        VELLORA_EVENT_NAME(UpdateRequest)
        VELLORA_EVENT_NAME(WhatsThis)
        VELLORA_EVENT_NAME(WhatsThisClicked)
        VELLORA_EVENT_NAME(Wheel)
        VELLORA_EVENT_NAME(WinEventAct)
        VELLORA_EVENT_NAME(WindowActivate)
        VELLORA_EVENT_NAME(WindowBlocked)
        VELLORA_EVENT_NAME(WindowDeactivate)
        VELLORA_EVENT_NAME(WindowIconChange)
        VELLORA_EVENT_NAME(WindowStateChange)
        VELLORA_EVENT_NAME(WindowTitleChange)
        VELLORA_EVENT_NAME(WindowUnblocked)
        VELLORA_EVENT_NAME(ZOrderChange)
        VELLORA_EVENT_NAME(KeyboardLayoutChange)
        VELLORA_EVENT_NAME(DynamicPropertyChange)
        VELLORA_EVENT_NAME(TouchBegin)
        VELLORA_EVENT_NAME(TouchUpdate)
        VELLORA_EVENT_NAME(TouchEnd)
        VELLORA_EVENT_NAME(WinIdChange)
        VELLORA_EVENT_NAME(Gesture)
        VELLORA_EVENT_NAME(GestureOverride)
#undef VELLORA_EVENT_NAME
    }
    return names[type];
}
