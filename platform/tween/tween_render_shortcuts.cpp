// Shortcuts of the render types: materials, sprite renderers, world skeletons.

#include <utility>

#include "platform/render/material.h"
#include "platform/render/renderer.h"
#include "platform/tween/tween_shortcuts.h"
#include "platform/ui/skeleton.h"

namespace fv::platform {

namespace {
using tween_shortcuts::Missing;

// A material tween bound to its material; the capture of the shared pointer keeps it alive
// while the tween runs (and allocates once, as it is larger than a raw pointer).
Tweener Bound(Tweener tw, const Material* m) {
  // The key is the raw pointer, the same one the script binding passes to Tweens::Kill and
  // Tweens::Complete, so a material's tweens can be found by the material.
  tween_detail::SetTargetKey(tw.handle(), m);
  return tw;
}
}  // namespace

Tweener TweenColor(const std::shared_ptr<Material>& m, const Color& end, float duration) {
  // The check comes before the closures are made, as they would call through a null pointer on
  // first use.
  if (!m) return Missing("TweenColor");
  return Bound(Tweens::To([m] { return m->color(); }, [m](Color c) { m->set_color(c); }, end, duration), m.get());
}

Tweener TweenColor(const std::shared_ptr<Material>& m, const Color& end, std::string property, float duration) {
  if (!m) return Missing("TweenColor");
  // Both closures hold their own copy of the name, because the tween outlives this call and its
  // parameters.
  return Bound(Tweens::To([m, property] { return m->GetColor(property); },
                          [m, property](Color c) { m->SetColor(property, c); }, end, duration),
               m.get());
}

Tweener TweenFade(const std::shared_ptr<Material>& m, float end, float duration) {
  // Goes to the property by name, whereas the short TweenColor uses the material's color().
  return TweenFade(m, end, "_Color", duration);
}

Tweener TweenFade(const std::shared_ptr<Material>& m, float end, std::string property, float duration) {
  if (!m) return Missing("TweenFade");
  return Bound(Tweens::To([m, property] { return m->GetColor(property).a; },
                          [m, property](float a) {
                            // The colour is read again at each step and only its alpha replaced,
                            // so a change made to red, green or blue during the fade is kept.
                            Color c = m->GetColor(property);
                            c.a = a;
                            m->SetColor(property, c);
                          },
                          end, duration),
               m.get());
}

Tweener TweenFloat(const std::shared_ptr<Material>& m, float end, std::string property, float duration) {
  if (!m) return Missing("TweenFloat");
  return Bound(Tweens::To([m, property] { return m->GetFloat(property); },
                          [m, property](float v) { m->SetFloat(property, v); }, end, duration),
               m.get());
}

Tweener TweenColor(SpriteRenderer* r, const Color& end, float duration) {
  if (!r) return Missing("TweenColor");
  // Captures a plain pointer, so unlike the material tweens this one does not extend the life of
  // what it animates. The renderer is also set as the target, which links the tween to it for
  // calls by object.
  return Tweens::To([r] { return r->color(); }, [r](Color c) { r->set_color(c); }, end, duration).SetTarget(r);
}

Tweener TweenFade(SpriteRenderer* r, float end, float duration) {
  if (!r) return Missing("TweenFade");
  return Tweens::To([r] { return r->color().a; },
                    [r](float a) {
                      // Starts from the current colour so that the fade writes back the other
                      // channels unchanged.
                      Color c = r->color();
                      c.a = a;
                      r->set_color(c);
                    },
                    end, duration)
      .SetTarget(r);
}

Tweener TweenColor(SkeletonAnimation* s, const Color& end, float duration) {
  if (!s) return Missing("TweenColor");
  // The skeleton is fetched through the component at each call and not held by the closures.
  return Tweens::To([s] { return s->skeleton().color(); }, [s](Color c) { s->skeleton().set_color(c); }, end,
                    duration)
      .SetTarget(s);
}

Tweener TweenFade(SkeletonAnimation* s, float end, float duration) {
  if (!s) return Missing("TweenFade");
  return Tweens::To([s] { return s->skeleton().color().a; },
                    [s](float a) {
                      // As with sprites, only the alpha is taken from the tween; the rest is
                      // whatever the skeleton has now.
                      Color c = s->skeleton().color();
                      c.a = a;
                      s->skeleton().set_color(c);
                    },
                    end, duration)
      .SetTarget(s);
}

}  // namespace fv::platform
