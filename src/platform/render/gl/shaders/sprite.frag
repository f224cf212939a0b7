#version 330 core
in vec2 vUv;
in vec3 vWorld;
uniform int uShape;
uniform vec4 uColor;
uniform vec2 uSize;      // the quad's size in its own units (pixels or metres)
uniform float uCorner;   // RoundedRect and RoundedFrame radius, same units
uniform float uLine;     // Ring and frame width, fraction of the shorter side
uniform sampler2D uImage;
uniform int uFill;
uniform float uFillAmount;
uniform int uFillOrigin;
uniform bool uFog;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
#ifdef SCENE_DEPTH_TEST
// Over a kept world (or a world drawn smaller than the window) the window
// has no depth of its own: the world's depth hides what stands behind the
// sprite, one texel for every 1 / uSceneScale pixels.
uniform sampler2D uSceneDepth;
uniform vec2 uSceneScale;
#endif
out vec4 fragColor;

const float PI = 3.14159265358979;

// Signed distance to a box of half extent b with rounded corners r.
float BoxDistance(vec2 p, vec2 b, float r) {
    vec2 q = abs(p) - b + r;
    return length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
}

float Inside(float distance) {
    float aa = max(fwidth(distance), 1e-5);
    return clamp(0.5 - distance / aa, 0.0, 1.0);
}

float FillMask() {
    if (uFill == 0 || uFillAmount >= 1.0) {
        return 1.0;
    }
    if (uFillAmount <= 0.0) {
        return 0.0;
    }
    float t;
    if (uFill == 1) {
        t = uFillOrigin == 1 ? 1.0 - vUv.x : vUv.x;
    } else if (uFill == 2) {
        t = uFillOrigin == 1 ? vUv.y : 1.0 - vUv.y;
    } else {
        vec2 p = vec2(vUv.x - 0.5, 0.5 - vUv.y);
        float angle = atan(p.x, p.y) - float(uFillOrigin) * 0.5 * PI;
        t = fract(angle / (2.0 * PI) + 1.0);
    }
    return Inside(t - uFillAmount);
}

#ifdef SCENE_DEPTH_TEST
// A sprite lies on a surface whose depth the texture holds a texel away:
// it wins against that surface by the depth its own slope spans over the
// texel, as a polygon offset would in the world's own depth test.
bool HiddenByTheScene() {
    float z = gl_FragCoord.z;
    float slope = abs(dFdx(z)) + abs(dFdy(z));
    float margin = 2.0 * slope / min(uSceneScale.x, uSceneScale.y) + 1e-5;
    return z - margin > texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy * uSceneScale), 0).r;
}
#endif

void main() {
#ifdef SCENE_DEPTH_TEST
    if (HiddenByTheScene()) {
        discard;
    }
#endif
    vec2 halfSize = 0.5 * uSize;
    vec2 p = (vUv - 0.5) * uSize;
    float shorter = min(uSize.x, uSize.y);
    float radial = length((vUv - 0.5) * 2.0);
    vec4 color = uColor;
    float coverage = 1.0;
    if (uShape == 1) {          // Disc
        coverage = Inside(radial - 1.0);
    } else if (uShape == 2) {   // SoftDisc
        float t = clamp(1.0 - radial, 0.0, 1.0);
        coverage = t * t * (3.0 - 2.0 * t);
    } else if (uShape == 3) {   // Ring
        float inner = 1.0 - 2.0 * uLine;
        coverage = Inside(radial - 1.0) * Inside(inner - radial);
    } else if (uShape == 4) {   // RoundedRect
        float r = min(uCorner > 0.0 ? uCorner : 0.2 * shorter, 0.5 * shorter);
        coverage = Inside(BoxDistance(p, halfSize, r));
    } else if (uShape == 5) {   // Frame
        float w = uLine * shorter;
        coverage = Inside(-BoxDistance(p, halfSize - w, 0.0));
    } else if (uShape == 7) {   // RoundedFrame
        float r = min(uCorner > 0.0 ? uCorner : 0.2 * shorter, 0.5 * shorter);
        float w = uLine * shorter;
        coverage = Inside(BoxDistance(p, halfSize, r)) *
                   Inside(-BoxDistance(p, halfSize - w, max(r - w, 0.0)));
    } else if (uShape == 6) {   // Image
        color *= texture(uImage, vUv);
    }
    color.a *= coverage * FillMask();
    if (color.a <= 0.0) {
        discard;
    }
    if (uFog) {
        float f = clamp((distance(vWorld, uCamera) - uFogRange.x) /
                        max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        color.rgb = mix(color.rgb, uFogColor, f);
    }
    fragColor = color;
}
