/*
 * Flattens the scene tree into the lists of one RenderFrame. Build sets the viewport size and the
 * main camera first, then walks down from each root with a FrameCollector, which multiplies the
 * transforms on the way and sorts components into the frame by their type. The lists therefore
 * follow the depth-first order of the scene.
 */
#include "platform/render/SceneRenderer.h"

#include "platform/render/Camera.h"
#include "platform/render/Fog.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/PostProcessVolume.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/scene/SceneContext.h"
#include "platform/scene/SceneObject.h"

namespace pz {

namespace {
// Holds the flags for fog and volume across all roots, so one collector must serve exactly one
// frame.
class FrameCollector {
  public:
    explicit FrameCollector(RenderFrame& frame) : frame_(&frame) {}

    void Visit(const SceneObject& object, const glm::mat4& parentWorld) {
        // Returning here drops the whole subtree, so children need no check of their ancestors.
        if (!object.ActiveSelf()) {
            return;
        }
        // Parent on the left: a local point goes through the object's own transform first, then
        // its parent's.
        const glm::mat4 world = parentWorld * object.GetTransform().LocalMatrix();
        for (const auto& component : object.Components()) {
            if (component->IsEnabled()) {
                Collect(*component, world);
            }
        }
        for (const auto& child : object.Children()) {
            Visit(*child, world);
        }
    }

  private:
    void Collect(const Component& component, const glm::mat4& world) {
        if (const auto* mesh = dynamic_cast<const MeshRenderer*>(&component)) {
            if (mesh->mesh) {
                frame_->meshes.push_back(mesh->ToDraw(world));
            }
        } else if (const auto* sprite = dynamic_cast<const SpriteRenderer*>(&component)) {
            frame_->worldSprites.push_back(sprite->ToDraw(world));
        } else if (const auto* particles = dynamic_cast<const ParticleSystem*>(&component)) {
            // Particles are appended without the object's world matrix, unlike meshes and sprites.
            particles->AppendDraws(frame_->particles);
        } else if (const auto* fog = dynamic_cast<const Fog*>(&component)) {
            // The first one visited wins: an object's own components come before its children's,
            // and earlier roots before later ones.
            if (!fogSet_) {
                fog->ApplyTo(*frame_);
                fogSet_ = true;
            }
        } else if (const auto* volume = dynamic_cast<const PostProcessVolume*>(&component)) {
            if (!volumeSet_) {
                volume->ApplyTo(*frame_);
                volumeSet_ = true;
            }
        }
    }

    RenderFrame* frame_;
    bool fogSet_ = false;
    bool volumeSet_ = false;
};
}  // namespace

RenderFrame SceneRenderer::Build(SceneContext& context) {
    RenderFrame frame;
    frame.width = context.ViewportWidth();
    frame.height = context.ViewportHeight();
    Scene& scene = context.Get<Scene>();
    // Without a main camera the frame keeps its defaults, identity matrices and a camera at the
    // origin, and is still filled.
    if (const Camera* camera = Camera::Main(scene)) {
        frame.view = camera->ViewMatrix();
        frame.projection = camera->ProjectionMatrix(frame.width, frame.height);
        frame.cameraPosition = camera->GetTransform().WorldPosition();
    }
    FrameCollector collector(frame);
    for (const auto& root : scene.Roots()) {
        collector.Visit(*root, glm::mat4(1.0f));
    }
    return frame;
}

}  // namespace pz
