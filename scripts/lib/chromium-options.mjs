// How the browser test and the page's benchmark start Debian's Chromium: headless, at 1280 x 720,
// drawing WebGL 2 on the processor (SwiftShader), with frames drawn as fast as the page can draw
// them rather than at a display's rate.
//   chromium.launchPersistentContext(profile, chromiumOptions())
export function chromiumOptions() {
  return {
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: true,
    viewport: { width: 1280, height: 720 },
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox', '--disable-dev-shm-usage',
      '--disable-gpu-vsync', '--disable-frame-rate-limit'],
  };
}
