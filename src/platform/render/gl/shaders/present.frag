#version 330 core
// The world's picture over a whole framebuffer: with SMOOTH, its edges
// smoothed at the world's own size (where no multisampling did it);
// without, brought into the window, filtered up, with the vignette over it.
#ifndef SMOOTH
#define SMOOTH 0
#endif
uniform sampler2D uWorld;
uniform vec2 uWindowSize;  // pixels of the framebuffer drawn into
uniform float uIntensity;  // of the vignette
out vec4 fragColor;

float Luma(vec3 c) {
    return dot(c, vec3(0.299, 0.587, 0.114));
}

#if SMOOTH
// Looks across the edge through this pixel, found from the brightness of
// its four diagonal neighbours, and blends along it: a stair-stepped edge
// comes out as a soft line, flat areas stay as they are.
vec3 Smoothed(vec2 uv) {
    vec2 texel = 1.0 / vec2(textureSize(uWorld, 0));
    vec3 middle = texture(uWorld, uv).rgb;
    float nw = Luma(texture(uWorld, uv + vec2(-0.5, -0.5) * texel).rgb);
    float ne = Luma(texture(uWorld, uv + vec2(0.5, -0.5) * texel).rgb);
    float sw = Luma(texture(uWorld, uv + vec2(-0.5, 0.5) * texel).rgb);
    float se = Luma(texture(uWorld, uv + vec2(0.5, 0.5) * texel).rgb);
    float m = Luma(middle);
    float lowest = min(m, min(min(nw, ne), min(sw, se)));
    float highest = max(m, max(max(nw, ne), max(sw, se)));
    if (highest - lowest < max(0.05, highest * 0.125)) {
        return middle;
    }
    vec2 dir = vec2(-((nw + ne) - (sw + se)), (nw + sw) - (ne + se));
    float reduce = max((nw + ne + sw + se) * 0.03125, 1.0 / 128.0);
    float scale = 1.0 / (min(abs(dir.x), abs(dir.y)) + reduce);
    dir = clamp(dir * scale, vec2(-4.0), vec2(4.0)) * texel;
    vec3 near = 0.5 * (texture(uWorld, uv + dir * (1.0 / 3.0 - 0.5)).rgb +
                       texture(uWorld, uv + dir * (2.0 / 3.0 - 0.5)).rgb);
    vec3 far = near * 0.5 + 0.25 * (texture(uWorld, uv - dir * 0.5).rgb +
                                    texture(uWorld, uv + dir * 0.5).rgb);
    float farLuma = Luma(far);
    return farLuma < lowest || farLuma > highest ? near : far;
}
#endif

void main() {
    vec2 uv = gl_FragCoord.xy / uWindowSize;
#if SMOOTH
    vec3 color = Smoothed(uv);
#else
    vec3 color = texture(uWorld, uv).rgb;
#endif
    // The vignette's ellipse, as the vignette pass draws it.
    float d = length((uv - 0.5) * 2.0);
    float edge = smoothstep(0.45, 1.45, d);
    float dark = clamp(uIntensity, 0.0, 1.0) * 0.92 * edge;
    fragColor = vec4(color * (1.0 - dark), 1.0);
}
