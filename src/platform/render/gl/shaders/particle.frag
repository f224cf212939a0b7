#version 330 core
in vec2 vUv;
in vec4 vColor;
in vec3 vWorld;
uniform bool uFog;
uniform vec3 uCamera;
uniform vec3 uFogColor;
uniform vec2 uFogRange;
// Over a kept world (or a world drawn smaller than the window) the window
// has no depth of its own: the world's depth hides what stands behind it,
// one texel for every 1 / uSceneScale pixels.
uniform bool uSceneDepthTest;
uniform sampler2D uSceneDepth;
uniform vec2 uSceneScale;
out vec4 fragColor;
void main() {
    if (uSceneDepthTest &&
        gl_FragCoord.z > texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy * uSceneScale), 0).r) {
        discard;
    }
    float t = clamp(1.0 - length((vUv - 0.5) * 2.0), 0.0, 1.0);
    float a = vColor.a * t * t * (3.0 - 2.0 * t);
    if (a <= 0.002) {
        discard;
    }
    vec3 color = vColor.rgb;
    if (uFog) {
        float f = clamp((distance(vWorld, uCamera) - uFogRange.x) /
                        max(uFogRange.y - uFogRange.x, 1e-4), 0.0, 1.0);
        color = mix(color, uFogColor, f);
    }
    fragColor = vec4(color, a);
}
