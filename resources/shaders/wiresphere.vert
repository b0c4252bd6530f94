// A wire sphere as one screen-facing quad: the fragment shader finds where
// the sphere's three great circles cross each pixel's ray, in front and
// behind, so ten thousand of them cost as little as solid spheres.
layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iCenter;
layout(location = 2) in float iSize;
layout(location = 3) in vec3 iColor;

uniform mat4 uModelView;
uniform mat4 uProjection;

out vec3 vEyePos;
flat out vec3 vCenter;
flat out float vRadius;
flat out vec3 vColor;

void main() {
    vec3 c = (uModelView * vec4(iCenter, 1.0)).xyz;
    float r = 0.5 * iSize;
    float d = length(c);
    vec3 v = c / max(d, 1e-6);
    vec3 up = abs(v.y) < 0.99 ? vec3(0.0, 1.0, 0.0) : vec3(1.0, 0.0, 0.0);
    vec3 u1 = normalize(cross(v, up));
    vec3 u2 = cross(u1, v);
    // A little wider than the outline's cone, for the lines' own width.
    float h = d > r * 1.0001 ? r * d / sqrt(d * d - r * r) : 0.0;
    vec3 p = c + (u1 * aCorner.x + u2 * aCorner.y) * h * 1.05;
    vEyePos = p;
    vCenter = c;
    vRadius = r;
    vColor = iColor;
    gl_Position = uProjection * vec4(p, 1.0);
}
