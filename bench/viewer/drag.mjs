#!/usr/bin/env node
// Frame time of dragging one shape over a page that carries many annotations, in the viewer
// screen against a real server, beside a page of 10 annotations measured in the same run. Each drag step is one pointer move on the markup layer; its
// frame time runs from the move to the end of the frame that shows it (the layer's redraw,
// style, layout and paint). The frame rate limit is lifted so that a step never waits for vsync.
//   drag.mjs BASE_URL ANNOTATIONS STEPS
import { demoProject, launch, registerPdf, textPdf } from './session.mjs';

const [base, countText, stepsText] = process.argv.slice(2);
const count = Number(countText ?? 1000);
const steps = Number(stepsText ?? 120);

const style = { borderColor: '#4ECDC4', borderWidth: 2, fillColor: '#4ECDC4', fillOpacity: 0 };
// The dragged shape, drawn last so that it is the topmost; the others keep clear of its path.
const dragged = { x: 0.45, y: 0.3, width: 0.1, height: 0.06 };

/** Drags the topmost of `count` shapes on a new document's page; the frame time of each step. */
async function dragOver(context, project, number, count) {
	const api = context.request;
	const documentId = await registerPdf(api, base, project, { number, title: 'Drag bench', buffer: textPdf(number, [595, 842]) });

	// A grid of small shapes over the page, minus the band the drag runs through.
	const boxes = [];
	for (let row = 0; boxes.length < count - 1; row++) {
		for (let column = 0; column < 30 && boxes.length < count - 1; column++) {
			const y = 0.02 + ((row * 0.024) % 0.94);
			if (y > 0.2 && y < 0.45) continue;
			boxes.push({ x: 0.02 + column * 0.032, y, width: 0.025, height: 0.018 });
		}
	}
	boxes.push(dragged);
	const post = (box, type) =>
		api.post(`${base}/api/documents/${documentId}/annotations`, {
			data: { documentId, annotationType: type, pageNumber: 1, annotationData: { ...box, ...style }, content: '', color: style.borderColor, opacity: 100 }
		});
	for (let i = 0; i < boxes.length - 1; i += 16) {
		const replies = await Promise.all(boxes.slice(i, Math.min(i + 16, boxes.length - 1)).map((box, j) => post(box, (i + j) % 3 === 0 ? 'circle' : 'rectangle')));
		if (replies.some((reply) => !reply.ok())) throw new Error('storing an annotation failed');
	}
	if (!(await post(dragged, 'rectangle')).ok()) throw new Error('storing the dragged shape failed');

	const page = await context.newPage();
	await page.goto(`${base}/${project.organisationId}/${project.projectId}/documents/view?ids=${documentId}`);
	const frameLocator = page.frameLocator('iframe[title="PDF document"]');
	const layer = frameLocator.locator('.page[data-page-number="1"] svg.markup-layer');
	await layer.waitFor({ state: 'attached' });
	await page.waitForFunction(
		(n) => {
			const frame = document.querySelector('iframe[title="PDF document"]');
			return (frame?.contentDocument?.querySelectorAll('svg.markup-layer g[data-annotation-id]').length ?? 0) >= n;
		},
		count,
		{ timeout: 60_000 }
	);
	await page.waitForTimeout(1000);

	// Select the shape, then press on it again: the press starts the move.
	const box = await layer.boundingBox();
	const at = (fx, fy) => [box.x + box.width * fx, box.y + box.height * fy];
	const [sx, sy] = at(dragged.x + dragged.width / 2, dragged.y + dragged.height / 2);
	await page.mouse.click(sx, sy);
	await page.mouse.move(sx, sy);
	await page.mouse.down();

	const frame = page.frames().find((f) => f.url().includes('/pdfjs/web/viewer.html'));
	const times = await frame.evaluate(
		async ({ steps, from }) => {
			const svg = document.querySelector('.page[data-page-number="1"] svg.markup-layer');
			const rect = svg.getBoundingClientRect();
			const host = window.parent;
			const afterFrame = () =>
				new Promise((resolve) =>
					host.requestAnimationFrame(() => {
						// A task queued from the frame callback runs once the frame is rendered.
						const channel = new MessageChannel();
						channel.port1.onmessage = () => resolve();
						channel.port2.postMessage(null);
					})
				);
			const out = [];
			for (let i = 1; i <= steps; i++) {
				const fx = from.x + 0.3 * Math.sin((i / steps) * Math.PI);
				const fy = from.y + 0.1 * (i / steps);
				const t0 = performance.now();
				svg.dispatchEvent(new PointerEvent('pointermove', { bubbles: true, pointerId: 1, pointerType: 'mouse', buttons: 1, clientX: rect.left + rect.width * fx, clientY: rect.top + rect.height * fy }));
				await afterFrame();
				out.push(performance.now() - t0);
			}
			return out;
		},
		{ steps, from: { x: dragged.x + dragged.width / 2, y: dragged.y + dragged.height / 2 } }
	);
	await page.mouse.up();
	const drawn = await frameLocator.locator('g[data-annotation-id]').count();
	if (drawn < count) throw new Error(`only ${drawn} annotations drawn`);
	await page.close();
	return times;

}

function summary(times) {
	const sorted = [...times].sort((a, b) => a - b);
	const pick = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
	const mean = times.reduce((a, b) => a + b, 0) / times.length;
	return { median: pick(0.5), text: `mean ${mean.toFixed(1)} ms, median ${pick(0.5).toFixed(1)} ms, p95 ${pick(0.95).toFixed(1)} ms` };
}

const browser = await launch(['--disable-gpu-vsync', '--disable-frame-rate-limit']);
try {
	const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
	const project = await demoProject(context.request, base);
	const reference = summary(await dragOver(context, project, 'BD-REF', 10));
	const measured = summary(await dragOver(context, project, 'BD-MANY', count));
	console.log(`viewer drag, ${steps} steps: 10 annotations ${reference.text}; ${count} annotations ${measured.text}`);
	// The machine is shared: the median is what the drawing costs, the tail is mostly other work.
	console.log(`target median <= 16 ms with ${count} annotations: ${measured.median <= 16 ? 'met' : 'NOT met'}`);
} finally {
	await browser.close();
}
