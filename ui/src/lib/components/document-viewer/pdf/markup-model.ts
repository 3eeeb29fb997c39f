// The markup's data and geometry, kept free of the DOM so the maths can be tested on its own.
// Positions are fractions of the page (0,0 at the top-left corner); width and height may be
// negative, as drawn.

export type AnnotationType = 'rectangle' | 'circle' | 'arrow' | 'line' | 'text' | 'note';

export interface AnnotationData {
	x: number;
	y: number;
	width: number;
	height: number;
	borderColor?: string;
	borderWidth?: number;
	fillColor?: string;
	fillOpacity?: number;
	startArrow?: boolean;
	endArrow?: boolean;
	fontSize?: number;
	fontFamily?: string;
	textAlign?: 'left' | 'center' | 'right';
	fontWeight?: 'bold' | 'normal';
	fontStyle?: 'italic' | 'normal';
	showFill?: boolean;
	showBorder?: boolean;
	[extra: string]: unknown;
}

export interface Annotation {
	id: string;
	documentId: string;
	annotationType: AnnotationType;
	pageNumber: number;
	annotationData: AnnotationData;
	content: string;
	color: string;
	opacity: number;
}

export type NewAnnotation = Omit<Annotation, 'id'>;

export type ShapeTool = 'rectangle' | 'circle' | 'arrow';
export type Tool = 'select' | 'pan' | 'selection-box' | ShapeTool | 'text';

export interface ToolStyle {
	strokeColor: string;
	strokeWeight: number;
	fillColor: string;
	/** Percent, 0–100. */
	fillOpacity: number;
	startArrow?: boolean;
	endArrow?: boolean;
}

export type ToolStyles = Record<ShapeTool | 'text', ToolStyle>;

export function defaultToolStyles(): ToolStyles {
	return {
		rectangle: { strokeColor: '#4ECDC4', strokeWeight: 2, fillColor: '#4ECDC4', fillOpacity: 0 },
		circle: { strokeColor: '#45B7D1', strokeWeight: 2, fillColor: '#45B7D1', fillOpacity: 0 },
		arrow: {
			strokeColor: '#96CEB4',
			strokeWeight: 2,
			fillColor: '#96CEB4',
			fillOpacity: 0,
			startArrow: false,
			endArrow: true
		},
		text: { strokeColor: '#cccccc', strokeWeight: 1, fillColor: '#ffffff', fillOpacity: 90 }
	};
}

const FALLBACK_COLOURS: Record<string, string> = {
	highlight: '#FFFF00',
	text: '#FF6B6B',
	rectangle: '#4ECDC4',
	circle: '#45B7D1',
	arrow: '#96CEB4',
	line: '#FFEAA7',
	note: '#DDA0DD',
	cloud: '#98D8C8',
	ink: '#F7DC6F',
	comment: '#FF6B6B',
	mail: '#4ECDC4'
};

export function fallbackColour(type: string): string {
	return FALLBACK_COLOURS[type] ?? '#FF0000';
}

/** Reference page width that border widths are given at. */
export const REFERENCE_PAGE_WIDTH = 800;

/** Drags smaller than this in both directions are clicks, not shapes. */
export const MIN_DRAG = 0.01;

export interface Point {
	x: number;
	y: number;
}

export interface Box {
	x: number;
	y: number;
	width: number;
	height: number;
}

/** The same box with a positive width and height. */
export function normalise(box: Box): Box {
	return {
		x: box.width < 0 ? box.x + box.width : box.x,
		y: box.height < 0 ? box.y + box.height : box.y,
		width: Math.abs(box.width),
		height: Math.abs(box.height)
	};
}

export function dragBox(start: Point, end: Point): Box {
	return { x: start.x, y: start.y, width: end.x - start.x, height: end.y - start.y };
}

export function isTooSmall(box: Box): boolean {
	return Math.abs(box.width) < MIN_DRAG && Math.abs(box.height) < MIN_DRAG;
}

/** The annotation a shape tool creates for a finished drag, or null for a drag too small. */
export function shapeFromDrag(
	tool: ShapeTool,
	style: ToolStyle,
	documentId: string,
	pageNumber: number,
	box: Box
): NewAnnotation | null {
	if (isTooSmall(box)) return null;
	const data: AnnotationData = {
		...box,
		borderColor: style.strokeColor,
		borderWidth: style.strokeWeight,
		fillColor: style.fillColor,
		fillOpacity: style.fillOpacity / 100
	};
	if (tool === 'arrow') {
		data.startArrow = style.startArrow ?? false;
		data.endArrow = style.endArrow ?? true;
	}
	return {
		documentId,
		annotationType: tool,
		pageNumber,
		annotationData: data,
		content: '',
		color: style.strokeColor,
		opacity: 100
	};
}

/** Where the text dialog opens for a drag: the drawn box, or a default box at the press. */
export function textBoxForDrag(box: Box): Box {
	if (isTooSmall(box)) return { x: box.x, y: box.y, width: 0.2, height: 0.05 };
	return normalise(box);
}

export function contains(box: Box, point: Point, slack = 0): boolean {
	const b = normalise(box);
	return (
		point.x >= b.x - slack &&
		point.x <= b.x + b.width + slack &&
		point.y >= b.y - slack &&
		point.y <= b.y + b.height + slack
	);
}

export function intersects(a: Box, b: Box): boolean {
	const p = normalise(a);
	const q = normalise(b);
	return p.x <= q.x + q.width && q.x <= p.x + p.width && p.y <= q.y + q.height && q.y <= p.y + p.height;
}

/**
 * The annotation under `point` on `page`: the last drawn first, as it lies on top.
 * `slack` widens thin shapes (lines, arrows) so they can be caught.
 */
export function hitTest(annotations: readonly Annotation[], page: number, point: Point, slack = 0.005): Annotation | null {
	for (let i = annotations.length - 1; i >= 0; i--) {
		const a = annotations[i];
		if (a.pageNumber === page && contains(a.annotationData, point, slack)) return a;
	}
	return null;
}

export function selectedBy(annotations: readonly Annotation[], page: number, selection: Box): string[] {
	return annotations.filter((a) => a.pageNumber === page && intersects(a.annotationData, selection)).map((a) => a.id);
}

export type Handle = 'n' | 's' | 'e' | 'w' | 'ne' | 'nw' | 'se' | 'sw';
export const HANDLES: readonly Handle[] = ['nw', 'n', 'ne', 'e', 'se', 's', 'sw', 'w'];

/** The handle's position on a box. */
export function handlePoint(box: Box, handle: Handle): Point {
	const b = normalise(box);
	const x = handle.includes('w') ? b.x : handle.includes('e') ? b.x + b.width : b.x + b.width / 2;
	const y = handle.startsWith('n') ? b.y : handle.startsWith('s') ? b.y + b.height : b.y + b.height / 2;
	return { x, y };
}

/** The box after dragging `handle` by (dx, dy); the opposite sides stay where they are. */
export function resize(box: Box, handle: Handle, dx: number, dy: number): Box {
	const b = normalise(box);
	let left = b.x;
	let top = b.y;
	let right = b.x + b.width;
	let bottom = b.y + b.height;
	if (handle.includes('w')) left += dx;
	if (handle.includes('e')) right += dx;
	if (handle.startsWith('n')) top += dy;
	if (handle.startsWith('s')) bottom += dy;
	return normalise({ x: left, y: top, width: right - left, height: bottom - top });
}

/** Keeps the geometry of an arrow's direction while the rest is moved. */
export function moved(box: Box, dx: number, dy: number): Box {
	return { ...box, x: box.x + dx, y: box.y + dy };
}

/** Where a pasted copy goes: at the given spot, or 0.02 right and down of the original. */
export function pastedData(original: AnnotationData, at?: Point): AnnotationData {
	if (at) return { ...original, x: at.x, y: at.y };
	return { ...original, x: original.x + 0.02, y: original.y + 0.02 };
}

/** Border width in displayed pixels for a page shown `pageWidth` pixels wide. */
export function displayedBorder(borderWidth: number | undefined, pageWidth: number): number {
	return ((borderWidth ?? 2) * pageWidth) / REFERENCE_PAGE_WIDTH;
}

/** The annotation list the backend sends, with anything malformed left out. */
export function readAnnotations(value: unknown): Annotation[] {
	if (!Array.isArray(value)) return [];
	const out: Annotation[] = [];
	for (const item of value) {
		if (!item || typeof item !== 'object') continue;
		const a = item as Partial<Annotation>;
		const d = a.annotationData;
		if (typeof a.id !== 'string' || typeof a.pageNumber !== 'number' || !d || typeof d !== 'object') continue;
		if (![d.x, d.y, d.width, d.height].every((n) => typeof n === 'number' && Number.isFinite(n))) continue;
		out.push({
			id: a.id,
			documentId: String(a.documentId ?? ''),
			annotationType: (a.annotationType ?? 'rectangle') as AnnotationType,
			pageNumber: a.pageNumber,
			annotationData: d,
			content: typeof a.content === 'string' ? a.content : '',
			color: typeof a.color === 'string' ? a.color : fallbackColour(String(a.annotationType)),
			opacity: typeof a.opacity === 'number' ? a.opacity : 100
		});
	}
	return out;
}
