// The one application-delegate answer Qt's own delegate does not give:
// AppKit asks it at launch and warns (and restores insecurely) without it.

#import <AppKit/AppKit.h>
#include <objc/runtime.h>

#include <cstdio>

static bool g_supportsSecureRestorableState = true;

static BOOL plumarisSupportsSecureRestorableState(id, SEL, NSApplication*) {
    return g_supportsSecureRestorableState ? YES : NO;
}

void plumarisInstallSecureRestorableStateAnswer(bool supports) {
    g_supportsSecureRestorableState = supports;
    id delegate = [NSApp delegate];
    if (!delegate)
        return;
    Class delegateClass = object_getClass(delegate);
    SEL selector = @selector(applicationSupportsSecureRestorableState:);
    if (class_getInstanceMethod(delegateClass, selector))
        return;
    // Return type BOOL, then self, _cmd and the NSApplication argument.
    char types[16];
    std::snprintf(types, sizeof types, "%s@:@", @encode(BOOL));
    class_addMethod(delegateClass, selector, reinterpret_cast<IMP>(plumarisSupportsSecureRestorableState),
                    types);
}
