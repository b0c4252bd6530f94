in vec3 vEyePos;
flat in vec3 vCenter;
flat in float vRadius;
flat in vec3 vColor;

uniform mat4 uModelView;
uniform mat4 uProjection;

out vec4 fragColor;

// Whether a point of the sphere (its unit normal in the model's axes) lies
// on one of the great circles across the axes, lines about a pixel wide.
bool OnCircle(vec3 m, vec3 width) {
    vec3 a = abs(m);
    return a.x < width.x || a.y < width.y || a.z < width.z;
}

void main() {
    vec3 dir = normalize(vEyePos);
    float b = dot(dir, vCenter);
    float disc = b * b - (dot(vCenter, vCenter) - vRadius * vRadius);
    float root = sqrt(max(disc, 0.0));
    mat3 toModel = transpose(mat3(uModelView));
    vec3 front = toModel * ((dir * (b - root) - vCenter) / vRadius);
    vec3 back = toModel * ((dir * (b + root) - vCenter) / vRadius);
    // Derivatives before any pixel leaves: a line's width in normal units.
    vec3 widthFront = max(fwidth(front) * 0.75, vec3(0.01));
    vec3 widthBack = max(fwidth(back) * 0.75, vec3(0.01));
    if (disc < 0.0 || b - root <= 0.0)
        discard;
    float t;
    if (OnCircle(front, widthFront))
        t = b - root;
    else if (OnCircle(back, widthBack))
        t = b + root;
    else
        discard;
    vec4 clip = uProjection * vec4(dir * t, 1.0);
    gl_FragDepth = clamp(clip.z / clip.w * 0.5 + 0.5, 0.0, 1.0);
    fragColor = vec4(vColor, 1.0);
}
